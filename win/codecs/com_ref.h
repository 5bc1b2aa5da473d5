// Owning references to component objects, and the component runtime on the calling thread,
// for the codecs of the Windows Imaging Component.
#pragma once

#include <objbase.h>

#include <utility>

namespace orvalen {

// Holds one reference to a component object, released when it dies.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(ComRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  // Where a call that hands out a reference puts it; what was held is released first.
  T** Receive() {
    Reset();
    return &m_object;
  }
  void Reset() {
    if (m_object != nullptr) std::exchange(m_object, nullptr)->Release();
  }

 private:
  T* m_object = nullptr;
};

// The component runtime on this thread for as long as the object lives. A thread that has
// it already (the window's thread, in its own apartment) keeps it as it was.
class ComApartment {
 public:
  ComApartment() : m_started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComApartment() {
    if (m_started) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool m_started;
};

}  // namespace orvalen
