/*
 * Runs the shell's save dialog for one icon path, starting from a proposed name.
 */
#include "win/app/icon_save_dialog.h"

#include <commdlg.h>

#include <algorithm>

#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/wide_text.h"

namespace orvalen {

std::optional<std::string> ChooseIconPath(HWND owner, const std::string& proposed) {
  std::wstring buffer = Widen(proposed);
  // Room for the proposed name and its null, and never less than MAX_PATH * 4 characters.
  buffer.resize(std::max<std::size_t>(buffer.size() + 1, MAX_PATH * 4), L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = texts::kIconFileFilter;
  request.nFilterIndex = 1;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrDefExt = L"ico";
  // OFN_NOCHANGEDIR leaves the process's current folder as it was.
  request.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!CurrentShell().ChooseFileToSave(request)) return std::nullopt;
  // c_str stops at the first null, dropping the buffer's unused tail.
  return Narrow(buffer.c_str());
}

}  // namespace orvalen
