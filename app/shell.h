// What the program asks of the shell. The program talks to the system's shell; tests put a
// recorder in its place (Application::SetShell), so that no document viewer starts.
#pragma once

#include <windows.h>

#include <string>

namespace orvalen {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens `file` with the "open" verb, as the shell's file associations say, with the show
  // command `show` (SW_). A relative name is looked for in the process's current folder.
  // The result is not reported: a missing file or association shows nothing of ours.
  virtual void OpenDocument(HWND owner, const std::wstring& file, int show) = 0;
};

// The system's shell.
Shell& SystemShell();

}  // namespace orvalen
