// Stands in for the system's shell while a test runs, and records what was asked of it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/framework/application.h"
#include "app/shell.h"

namespace orvalen::test {

struct OpenedDocument {
  HWND owner;
  std::wstring file;
  int show;
};

class ShellRecorder : public Shell {
 public:
  ShellRecorder() { Application::Current()->SetShell(this); }
  ~ShellRecorder() override { Application::Current()->SetShell(nullptr); }

  void OpenDocument(HWND owner, const std::wstring& file, int show) override {
    opened.push_back({owner, file, show});
  }

  std::vector<OpenedDocument> opened;
};

}  // namespace orvalen::test
