#include "win/framework/shell.h"

#include <shlobj.h>

#include <memory>

namespace orvalen {

namespace {

// An item list the shell allocated for the caller (CoTaskMemFree).
struct ItemListFree {
  void operator()(LPITEMIDLIST items) const { CoTaskMemFree(items); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

// Selects the start folder (passed as the callback's data) once the dialog is up.
int CALLBACK SelectStartFolder(HWND dialog, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

class PlatformShell : public Shell {
 public:
  void OpenDocument(HWND owner, const std::wstring& file, int show) override {
    ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, show);
  }
  bool Execute(SHELLEXECUTEINFOW& info) override { return ShellExecuteExW(&info) != FALSE; }
  bool ChooseFilesToOpen(OPENFILENAMEW& request) override {
    return GetOpenFileNameW(&request) != FALSE;
  }
  bool ChooseFileToSave(OPENFILENAMEW& request) override {
    return GetSaveFileNameW(&request) != FALSE;
  }
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                           const std::wstring& start) override {
    BROWSEINFOW request{};
    request.hwndOwner = owner;
    request.lpszTitle = title.c_str();
    request.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    request.lpfn = SelectStartFolder;
    request.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    const ItemList chosen(SHBrowseForFolderW(&request));
    if (!chosen) return std::nullopt;
    // The longest path the shell's W calls take.
    std::wstring path(32768, L'\0');
    if (!SHGetPathFromIDListEx(chosen.get(), path.data(), static_cast<DWORD>(path.size()), 0)) {
      return std::nullopt;
    }
    path.resize(wcslen(path.c_str()));
    return path;
  }
};

}  // namespace

Shell& SystemShell() {
  static PlatformShell shell;
  return shell;
}

}  // namespace orvalen
