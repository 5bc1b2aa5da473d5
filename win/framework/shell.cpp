#include "win/framework/shell.h"

namespace orvalen {

namespace {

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
};

}  // namespace

Shell& SystemShell() {
  static PlatformShell shell;
  return shell;
}

}  // namespace orvalen
