/*
 * Builds the tap lists of one axis for area averaging and Lanczos-3. Each builder computes, for
 * every output position, the run of input positions it reads and their raw weights; AddTaps then
 * normalises those weights to sum 1 and appends them to the shared weights array, recording the
 * run's offset. AreaWeights computes overlaps exactly in integers, while LanczosWeights samples
 * the kernel in doubles.
 */
#include "convert/resample_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvalen {
namespace {

constexpr double kLanczosLobes = 3.0;

double Sinc(double x) {
  // The limit of sin(pi x) / (pi x) as x goes to 0 is 1, so this case avoids dividing 0 by 0.
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double Lanczos(double x) {
  return std::abs(x) < kLanczosLobes ? Sinc(x) * Sinc(x / kLanczosLobes) : 0.0;
}

// Adds one output position's taps, its weights scaled so that they sum to 1.
void AddTaps(AxisWeights& axis, std::uint32_t first, const std::vector<double>& weights) {
  // When the weights sum to zero, each stored weight is 0 instead.
  double total = 0.0;
  for (double w : weights) total += w;
  axis.taps.push_back({first, static_cast<std::uint32_t>(weights.size()), axis.weights.size()});
  for (double w : weights)
    axis.weights.push_back(static_cast<float>(total != 0.0 ? w / total : 0.0));
}

}  // namespace

AxisWeights AreaWeights(std::uint32_t inLength, std::uint32_t outLength) {
  // In units of 1 / outLength of an input position: input i spans [i * out, (i + 1) * out)
  // and output o spans [o * in, (o + 1) * in).
  const std::uint64_t in = inLength, out = outLength;
  AxisWeights axis;
  axis.inLength = inLength;
  axis.taps.reserve(outLength);
  std::vector<double> weights;
  for (std::uint64_t o = 0; o < out; ++o) {
    const std::uint64_t begin = o * in, end = (o + 1) * in;
    // The bound `last` is a ceiling division. With in 3 and out 2, output 0 spans [0, 3), so first
    // 0 and last 2; the overlaps are 2 and 1, stored as 2/3 and 1/3.
    const std::uint64_t first = begin / out, last = (end + out - 1) / out;  // inputs [first, last)
    weights.clear();
    for (std::uint64_t i = first; i < last; ++i) {
      const std::uint64_t overlap = std::min((i + 1) * out, end) - std::max(i * out, begin);
      weights.push_back(static_cast<double>(overlap));
    }
    AddTaps(axis, static_cast<std::uint32_t>(first), weights);
  }
  return axis;
}

AxisWeights LanczosWeights(std::uint32_t inLength, std::uint32_t outLength) {
  const double scale = static_cast<double>(inLength) / outLength;
  // When shrinking, the kernel is widened by the scale so that its lobes cover every input under
  // the output; when enlarging, it keeps its three lobes.
  const double stretch = std::max(scale, 1.0);
  const double support = kLanczosLobes * stretch;
  AxisWeights axis;
  axis.inLength = inLength;
  axis.taps.reserve(outLength);
  std::vector<double> weights;
  for (std::uint32_t o = 0; o < outLength; ++o) {
    // Gives the centre of output o in input units. With in 10 and out 5, the support is 6, and
    // output 0 has centre 1.0, first max(0, floor(-4.5)) = 0 and last floor(7.5) = 7.
    const double centre = (o + 0.5) * scale;
    const auto first =
        static_cast<std::uint32_t>(std::max(0.0, std::floor(centre - support + 0.5)));
    const auto last =
        static_cast<std::uint32_t>(std::min<double>(inLength, std::floor(centre + support + 0.5)));
    weights.clear();
    for (std::uint32_t i = first; i < last; ++i)
      weights.push_back(Lanczos((i + 0.5 - centre) / stretch));
    AddTaps(axis, first, weights);
  }
  return axis;
}

}  // namespace orvalen
