/*
 * Builds from the vertical weights a reverse index from each input row to the output rows it
 * counts for, so rows can be added in any order. AddRow filters one row horizontally into
 * m_filtered, then adds it, times each weight, into those rows of m_output, which start at zero.
 * Take moves the output out.
 */
#include "convert/separable_resampler.h"

#include <span>

namespace orvalen {

SeparableResampler::SeparableResampler(AxisWeights horizontal, AxisWeights vertical)
    : m_horizontal(std::move(horizontal)),
      m_usesStart(std::size_t{vertical.inLength} + 1, 0),
      m_filtered(m_horizontal.taps.size() * 4),
      m_output(static_cast<std::uint32_t>(m_horizontal.taps.size()),
               static_cast<std::uint32_t>(vertical.taps.size())) {
  // Count each input row's uses, turn the counts into starts, then place the uses.
  for (const AxisWeights::Taps& t : vertical.taps) {
    // Counts land one slot ahead, so the prefix sum below turns them into starts. If output 0
    // takes rows 0 and 1 and output 1 takes rows 1 and 2, the counts [0, 1, 2, 1] become [0, 1, 3,
    // 4].
    for (std::uint32_t k = 0; k < t.count; ++k) ++m_usesStart[t.first + k + 1];
  }
  for (std::size_t y = 1; y < m_usesStart.size(); ++y) m_usesStart[y] += m_usesStart[y - 1];
  m_uses.resize(m_usesStart.back());
  // Each row's start serves as its write cursor. Because outputs are visited in order, each row's
  // list ends up in ascending output order.
  std::vector<std::uint32_t> next(m_usesStart.begin(), m_usesStart.end() - 1);
  for (std::uint32_t out = 0; out < vertical.taps.size(); ++out) {
    const AxisWeights::Taps& t = vertical.taps[out];
    for (std::uint32_t k = 0; k < t.count; ++k)
      m_uses[next[t.first + k]++] = {out, vertical.weights[t.offset + k]};
  }
}

void SeparableResampler::AddRow(std::uint32_t y, const float* row) {
  // A row beyond the input height, or one that no output uses, is skipped before any filtering.
  if (y + std::size_t{1} >= m_usesStart.size() || m_usesStart[y] == m_usesStart[y + 1]) return;
  const std::span<const std::pair<std::uint32_t, float>> uses(m_uses.data() + m_usesStart[y],
                                                              m_usesStart[y + 1] - m_usesStart[y]);
  float* filtered = m_filtered.data();
  for (const AxisWeights::Taps& t : m_horizontal.taps) {
    const float* in = row + std::size_t{t.first} * 4;
    const float* w = m_horizontal.weights.data() + t.offset;
    float r = 0, g = 0, b = 0, a = 0;
    for (std::uint32_t k = 0; k < t.count; ++k, in += 4) {
      r += w[k] * in[0];
      g += w[k] * in[1];
      b += w[k] * in[2];
      a += w[k] * in[3];
    }
    filtered[0] = r;
    filtered[1] = g;
    filtered[2] = b;
    filtered[3] = a;
    filtered += 4;
  }
  for (const auto& [outRow, weight] : uses) {
    float* out = m_output.Row(outRow);
    // m_filtered holds output width x 4 values, exactly one output row.
    for (std::size_t i = 0; i < m_filtered.size(); ++i) out[i] += weight * m_filtered[i];
  }
}

PremultipliedImage Resample(const PremultipliedImage& picture, AxisWeights horizontal,
                            AxisWeights vertical) {
  SeparableResampler resampler(std::move(horizontal), std::move(vertical));
  for (std::uint32_t y = 0; y < picture.height; ++y) resampler.AddRow(y, picture.Row(y));
  return resampler.Take();
}

}  // namespace orvalen
