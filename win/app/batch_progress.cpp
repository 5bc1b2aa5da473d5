/*
 * Builds and drives the Convert all progress window: a popup of its own class holding a path line,
 * a bar ranged from 0 to the total, and a Stop button. The constructor registers the class once,
 * sizes everything from 96-DPI lengths and centres the window on its owner. Show updates the text
 * and the bar. The window procedure finds the object through the pointer stored at WM_NCCREATE and
 * records Stop in m_stopAsked, which StopAsked reads. If the class cannot be registered or the
 * window cannot be created, m_window stays null and Show and the destructor do nothing.
 */
#include "win/app/batch_progress.h"

#include <commctrl.h>

#include <cwchar>
#include <iterator>

#include "win/app/bitmap_rows.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/dpi.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// A window class of its own, not a dialog's: the window is never activated and never taken
// for one of the batch's dialogs.
constexpr wchar_t kClassName[] = L"OrvalenBatchProgress";
constexpr int kTextId = 1;
constexpr int kBarId = 2;
constexpr int kStopId = IDCANCEL;

// Sizes at 96 DPI.
constexpr int kWidth = 360, kMargin = 12, kLine = 20, kButtonWidth = 80, kButtonHeight = 26;

}  // namespace

BatchProgress::BatchProgress(HWND owner, int total) : m_total(total) {
  // The lambda runs on the first construction only. A failed registration stays 0, so every later
  // constructor returns early with no window.
  static const ATOM registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &BatchProgress::Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kClassName;
    return RegisterClassExW(&type);
  }();
  if (registered == 0) return;
  const UINT dpi = WindowDpi(owner);
  const auto scaled = [dpi](int length) { return ScaleToDpi(length, dpi); };
  // The client height is three margins, two lines and one button: at 96 DPI that is 36 + 40 + 26 =
  // 102 pixels. AdjustWindowRectEx then grows the rectangle to the outer frame, caption included.
  RECT frame{0, 0, scaled(kWidth), scaled(kMargin * 3 + kLine * 2 + kButtonHeight)};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION, FALSE, WS_EX_NOACTIVATE);
  RECT ownerFrame{};
  GetWindowRect(owner, &ownerFrame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The window is centred on the owner's rectangle, and `this` goes in as the creation parameter
  // that Procedure stores.
  m_window =
      CreateWindowExW(WS_EX_NOACTIVATE, kClassName, texts::kConvertAllCaption,
                      WS_POPUP | WS_CAPTION, (ownerFrame.left + ownerFrame.right - width) / 2,
                      (ownerFrame.top + ownerFrame.bottom - height) / 2, width, height, owner,
                      nullptr, GetModuleHandleW(nullptr), this);
  if (m_window == nullptr) return;
  // The children take the owner's font, so their text matches the main window.
  const auto font = static_cast<WPARAM>(SendMessageW(owner, WM_GETFONT, 0, 0));
  const int inner = scaled(kWidth - 2 * kMargin);
  const auto child = [&](const wchar_t* type, const wchar_t* text, DWORD style, int id, int x,
                         int y, int w, int h) {
    const HWND control = CreateWindowExW(
        0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, font, FALSE);
  };
  child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kTextId, scaled(kMargin),
        scaled(kMargin), inner, scaled(kLine));
  child(PROGRESS_CLASSW, L"", 0, kBarId, scaled(kMargin), scaled(kMargin + kLine), inner,
        scaled(kLine - 4));
  child(L"BUTTON", texts::kConvertAllStop, BS_PUSHBUTTON, kStopId,
        scaled(kWidth - kMargin - kButtonWidth), scaled(kMargin * 2 + kLine * 2),
        scaled(kButtonWidth), scaled(kButtonHeight));
  // The bar's range is 0 to total, and Show sets the position to number - 1. Picture 1 of 10 shows
  // 0, and the last picture shows 9 of 10 while it is being converted.
  SendDlgItemMessageW(m_window, kBarId, PBM_SETRANGE32, 0, total);
  ShowWindow(m_window, SW_SHOWNA);  // the main window keeps the activation
}

BatchProgress::~BatchProgress() {
  if (m_window != nullptr) DestroyWindow(m_window);
}

void BatchProgress::Show(int number, const std::string& path) {
  if (m_window == nullptr) return;
  wchar_t text[512];
  std::swprintf(text, std::size(text), texts::kConvertAllProgressFormat, number, m_total,
                Widen(FileNameOf(path)).c_str());
  SetDlgItemTextW(m_window, kTextId, text);
  SendDlgItemMessageW(m_window, kBarId, PBM_SETPOS, static_cast<WPARAM>(number - 1), 0);
}

LRESULT CALLBACK BatchProgress::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries the creation parameter. Storing it here lets
  // later messages reach the object; any message before it reads a null pointer, hence the null
  // check below.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* progress = reinterpret_cast<BatchProgress*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_COMMAND && LOWORD(wParam) == kStopId && progress != nullptr) {
    progress->m_stopAsked = true;
    EnableWindow(GetDlgItem(window, kStopId), FALSE);  // pressed once is enough
    return 0;
  }
  // Returning here skips DefWindowProcW, which would destroy the window when the caption's close
  // is used.
  if (message == WM_CLOSE) return 0;  // only Stop ends the batch
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvalen
