// A child window of a dialog, reached through its handle. The dialog's window owns it; this
// object only talks to it. Stands in for the framework's control wrappers (`CStatic` and
// the base of the others).
#pragma once

#include <windows.h>

#include <string>

namespace orvalen {

class Window {
 public:
  Window() = default;
  explicit Window(HWND hwnd) : m_hwnd(hwnd) {}

  HWND Hwnd() const { return m_hwnd; }
  void Attach(HWND hwnd) { m_hwnd = hwnd; }

  std::wstring Text() const;
  void SetText(const std::wstring& text) const;

 protected:
  HWND m_hwnd = nullptr;
};

}  // namespace orvalen
