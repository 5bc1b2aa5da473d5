// Resamples a premultiplied picture that arrives a row at a time, in any order: each
// row is filtered along its length as it comes, then added, weighted, into the output
// rows it counts for. Only the output and one row are held, so a large picture can be
// shrunk while it is being read, in whatever order its file stores the rows.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "convert/premultiplied_image.h"
#include "convert/resample_weights.h"

namespace orvalen {

class SeparableResampler {
 public:
  // The weights say the sizes: the input is horizontal.inLength x vertical.inLength, the
  // output horizontal.taps.size() x vertical.taps.size().
  SeparableResampler(AxisWeights horizontal, AxisWeights vertical);

  // Input row y (each once): inLength x 4 premultiplied values.
  void AddRow(std::uint32_t y, const float* row);
  // The output, once every input row has been added.
  PremultipliedImage Take() { return std::move(m_output); }

 private:
  AxisWeights m_horizontal;
  // For each input row y, the output rows it counts for and its weight there:
  // m_uses[m_usesStart[y] .. m_usesStart[y + 1]). One list for every row, so that a
  // picture of many rows costs a few bytes a row.
  std::vector<std::uint32_t> m_usesStart;
  std::vector<std::pair<std::uint32_t, float>> m_uses;
  std::vector<float> m_filtered;  // the current row, filtered horizontally
  PremultipliedImage m_output;
};

// The whole of `picture` resampled with the given weights.
PremultipliedImage Resample(const PremultipliedImage& picture, AxisWeights horizontal,
                            AxisWeights vertical);

}  // namespace orvalen
