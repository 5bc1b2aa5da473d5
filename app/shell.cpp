/*
 * Backs SystemShell with one function-local static PlatformShell, which passes OpenDocument to
 * ShellExecuteW's "open" verb and ignores its result.
 */
#include "app/shell.h"

#include <shellapi.h>

namespace orvalen {

namespace {

class PlatformShell : public Shell {
 public:
  void OpenDocument(HWND owner, const std::wstring& file, int show) override {
    ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, show);
  }
};

}  // namespace

Shell& SystemShell() {
  static PlatformShell shell;
  return shell;
}

}  // namespace orvalen
