/*
 * Reads and sets a child window's text through its handle.
 */
#include "win/framework/window.h"

namespace orvalen {

std::wstring Window::Text() const {
  const int length = GetWindowTextLengthW(m_hwnd);
  if (length <= 0) {
    return {};
  }
  // The extra slot takes the terminator; resizing to the copied count drops it.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(m_hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void Window::SetText(const std::wstring& text) const { SetWindowTextW(m_hwnd, text.c_str()); }

}  // namespace orvalen
