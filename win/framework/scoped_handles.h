// What the program takes from the platform and must give back: each held by one object that
// gives it back exactly once, when it goes (stands in for the framework's owning wrappers).
// None can be copied, so no two objects ever give back the same thing.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <utility>

namespace orvalen {

// Owns a handle of type `Traits::Handle`, which `Traits::Release` gives back unless null.
template <class Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() = default;
  explicit ScopedHandle(Handle handle) : m_handle(handle) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  Handle Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }

  // Gives back the handle held, if any, and holds `handle` instead.
  void Reset(Handle handle = nullptr) {
    if (m_handle != nullptr) {
      Traits::Release(m_handle);
    }
    m_handle = handle;
  }
  // Lets go of the handle without giving it back, for one that someone else owns after all.
  Handle Detach() { return std::exchange(m_handle, nullptr); }

 private:
  Handle m_handle = nullptr;
};

namespace scoped_handle_detail {

struct GdiObjectTraits {
  using Handle = HGDIOBJ;
  static void Release(HGDIOBJ object) { DeleteObject(object); }
};

struct IconTraits {
  using Handle = HICON;
  static void Release(HICON icon) { DestroyIcon(icon); }
};

struct KernelHandleTraits {
  using Handle = HANDLE;
  static void Release(HANDLE handle) { CloseHandle(handle); }
};

template <class T>
struct LocalMemoryTraits {
  using Handle = T*;
  static void Release(T* memory) { LocalFree(memory); }
};

}  // namespace scoped_handle_detail

// A bitmap, brush, pen or font made or loaded for us (DeleteObject).
using GdiObject = ScopedHandle<scoped_handle_detail::GdiObjectTraits>;
// An icon made or loaded for us, not a shared one (DestroyIcon).
using ScopedIcon = ScopedHandle<scoped_handle_detail::IconTraits>;
// A process, thread or other kernel object's handle (CloseHandle).
using KernelHandle = ScopedHandle<scoped_handle_detail::KernelHandleTraits>;
// Memory that a system call allocated with LocalAlloc for the caller to free (LocalFree).
template <class T>
using LocalMemory = ScopedHandle<scoped_handle_detail::LocalMemoryTraits<T>>;

// The component runtime on this thread, for the shell calls (OleInitialize), for as long as
// the object lives; given back only when it started.
class OleSession {
 public:
  OleSession() : m_started(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (m_started) {
      OleUninitialize();
    }
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool m_started;
};

}  // namespace orvalen
