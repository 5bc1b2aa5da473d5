// What the program asks of the shell. The program talks to the system's shell; tests put a
// recorder in its place (Application::SetShell), so that no document viewer, properties
// sheet or file dialog starts unless the test wants it.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <optional>
#include <string>

namespace orvalen {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens `file` with the "open" verb, as the shell's file associations say, with the show
  // command `show` (SW_). A relative name is looked for in the process's current folder.
  // The result is not reported: a missing file or association shows nothing of ours.
  virtual void OpenDocument(HWND owner, const std::wstring& file, int show) = 0;
  // Runs a verb on a file as `info` asks (ShellExecuteExW): the list shows a file's
  // properties sheet this way. True when the shell took the request.
  virtual bool Execute(SHELLEXECUTEINFOW& info) = 0;
  // Runs the file-open dialog that `request` describes (GetOpenFileNameW); true when the
  // user chose files, which the dialog wrote into the request's name buffer.
  virtual bool ChooseFilesToOpen(OPENFILENAMEW& request) = 0;
  // Runs the file-save dialog that `request` describes (GetSaveFileNameW); true when the
  // user chose a file, whose full path the dialog wrote into the request's name buffer.
  virtual bool ChooseFileToSave(OPENFILENAMEW& request) = 0;
  // Runs the folder dialog (the file-open dialog choosing file-system folders,
  // FOS_PICKFOLDERS), owned by `owner`, titled `title`, opening in `start` when that names a
  // folder. The chosen folder's full path; nothing when the user cancelled.
  virtual std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                                   const std::wstring& start) = 0;
};

// The system's shell.
Shell& SystemShell();

}  // namespace orvalen
