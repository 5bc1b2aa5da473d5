// A value, or the reason why there is none: the part of C++23's std::expected that we use,
// with its names, so that it can give way to the standard one once every compiler we build
// with has it (clang 14, which builds the fuzz targets, has no <expected>).
#pragma once

#include <utility>
#include <variant>

namespace orvalen {

// The failure that an Expected is made from: `return Unexpected(SomeError::Kind);`.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : m_error(std::move(error)) {}
  const E& error() const { return m_error; }

 private:
  E m_error;
};

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  // Implicit, as std::expected's are: `return value;` or `return Unexpected(reason);`.
  Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Expected(Unexpected<E> failure) : m_state(std::in_place_index<1>, failure.error()) {}

  bool has_value() const { return m_state.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // The value; only when there is one (std::bad_variant_access otherwise).
  T& value() { return std::get<0>(m_state); }
  const T& value() const { return std::get<0>(m_state); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The reason; only when there is no value.
  const E& error() const { return std::get<1>(m_state); }

 private:
  std::variant<T, E> m_state;
};

}  // namespace orvalen
