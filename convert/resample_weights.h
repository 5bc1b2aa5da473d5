// The weights of a resampling filter along one axis: for each output position, the run
// of input positions it takes and how much each counts. Weights of one output sum to 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvalen {

struct AxisWeights {
  struct Taps {
    std::uint32_t first = 0;  // the first input position
    std::uint32_t count = 0;  // input positions from `first` on
    std::size_t offset = 0;   // their weights: weights[offset .. offset + count)
  };
  std::uint32_t inLength = 0;
  std::vector<Taps> taps;  // one per output position
  std::vector<float> weights;
};

// Area averaging: each output position covers inLength / outLength input positions, and
// each input counts by how much of it lies under that span (exactly, in integers).
AxisWeights AreaWeights(std::uint32_t inLength, std::uint32_t outLength);

// Lanczos-3: sin(pi x) sin(pi x / 3) / (pi^2 x^2 / 3) over three lobes, stretched by the
// scale when shrinking; sampled at the centres of the input positions as seen from the
// centre of each output position, which is how Pillow places it too.
AxisWeights LanczosWeights(std::uint32_t inLength, std::uint32_t outLength);

}  // namespace orvalen
