#include "win/app/batch_progress.h"

#include <commctrl.h>

#include <cwchar>
#include <iterator>

#include "win/app/bitmap_rows.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/wide_text.h"

namespace orvalen {

BatchProgress::BatchProgress(HWND owner, int total) : m_total(total) {
  m_window = CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(IDD_MODERN_PROGRESS), owner,
                                &BatchProgress::Procedure, reinterpret_cast<LPARAM>(this));
  if (m_window == nullptr) return;
  SendDlgItemMessageW(m_window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, total);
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
  SetDlgItemTextW(m_window, IDC_PROGRESS_TEXT, text);
  SendDlgItemMessageW(m_window, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(number - 1), 0);
}

INT_PTR CALLBACK BatchProgress::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    return TRUE;
  }
  auto* progress = reinterpret_cast<BatchProgress*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && progress != nullptr) {
    progress->m_stopAsked = true;
    EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);  // pressed once is enough
    return TRUE;
  }
  return FALSE;
}

}  // namespace orvalen
