// The configuration a fuzz target runs one input with, chosen by the input itself: its last
// four bytes (fewer when it is shorter) as one little-endian number, spent digit by digit,
// each choice taking the next digit in the base of its number of values. The bytes stay part of
// the file the target converts: a bitmap's last bytes are pixels or padding, which
// mutations change freely, and a PNG ignores what follows its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace orvalen::fuzz {

class InputChoices {
 public:
  InputChoices(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < 4 && i < size; ++i) m_number = m_number << 8 | data[size - 1 - i];
  }

  // One of `count` (at least 1) values, 0 to count - 1.
  std::uint32_t Below(std::uint32_t count) {
    const std::uint32_t chosen = m_number % count;
    m_number /= count;
    return chosen;
  }

  template <typename T>
  T OneOf(std::initializer_list<T> values) {
    return values.begin()[Below(static_cast<std::uint32_t>(values.size()))];
  }

 private:
  std::uint32_t m_number = 0;
};

}  // namespace orvalen::fuzz
