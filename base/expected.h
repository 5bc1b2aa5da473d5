// A value or the error that prevented it, in the shape of C++23's std::expected (the
// names and the operations used here are the same). The toolchains we build with cannot
// all give us std::expected yet: clang 14 with libstdc++ 12 lacks it, and the fuzz
// targets build with clang. Once they can, this header becomes an alias.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace orvalen {

// The error half of an Expected, as std::unexpected.
template <class E>
class Unexpected {
 public:
  constexpr explicit Unexpected(E error) : m_error(std::move(error)) {}
  constexpr const E& error() const { return m_error; }

 private:
  E m_error;
};

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  static_assert(!std::is_same_v<T, E>, "a value and an error of one type cannot be told apart");

  constexpr Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  constexpr Expected(Unexpected<E> error) : m_state(std::in_place_index<1>, error.error()) {}

  constexpr bool has_value() const { return m_state.index() == 0; }
  constexpr explicit operator bool() const { return has_value(); }

  // The value; only when has_value().
  constexpr T& value() & { return std::get<0>(m_state); }
  constexpr const T& value() const& { return std::get<0>(m_state); }
  constexpr T&& value() && { return std::get<0>(std::move(m_state)); }
  constexpr T& operator*() & { return value(); }
  constexpr const T& operator*() const& { return value(); }
  constexpr T&& operator*() && { return std::move(*this).value(); }
  constexpr T* operator->() { return &value(); }
  constexpr const T* operator->() const { return &value(); }

  // The error; only when !has_value().
  constexpr const E& error() const { return std::get<1>(m_state); }

  // As std::expected's: equal to a value when holding an equal value, to an Unexpected
  // when holding an equal error.
  template <class T2>
  friend constexpr bool operator==(const Expected& x, const T2& value) {
    return x.has_value() && x.value() == value;
  }
  template <class E2>
  friend constexpr bool operator==(const Expected& x, const Unexpected<E2>& error) {
    return !x.has_value() && x.error() == error.error();
  }

 private:
  std::variant<T, E> m_state;
};

}  // namespace orvalen
