// The application object (stands in for the framework's `CWinApp`). One exists per
// process, made before the program's entry point runs; `Run` calls `InitInstance`, which
// for a dialog program shows the main dialog and returns when it has ended.
#pragma once

#include <windows.h>

#include "win/framework/shell.h"

namespace orvalen {

class Dialog;

// The standard help command, which F1 sends in every dialog (Dialog::PreTranslateMessage).
// It stands in the range kept for standard commands, apart from the application's own ids.
inline constexpr UINT kHelpCommand = 0xE146;

// The module that holds the program's resources: its own executable.
HINSTANCE ResourceModule();

// The shell of the running application (a test's recorder), or the system's when there is
// no application object.
Shell& CurrentShell();

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The process's application object, or null before it is made and after it is gone.
  static Application* Current();

  // Starts the program; false when it should end at once (a dialog program ends when its
  // main dialog has ended).
  virtual bool InitInstance() = 0;
  // Runs InitInstance and returns the process's exit code.
  int Run();

  // The window that owns dialogs shown without a parent.
  Dialog* MainWindow() const { return m_mainWindow; }
  void SetMainWindow(Dialog* window) { m_mainWindow = window; }

  // A command that the dialog it was sent to does not handle; true when the application's
  // own message map took it. The base has no map.
  virtual bool RouteCommand(UINT id);
  // The standard help command (kHelpCommand), for an application whose message map names
  // it. The base has no help to show; an application with a help document opens it.
  virtual void OnHelp();

  // What the program asks of the shell. Tests put a recorder in its place.
  Shell& GetShell() const;
  void SetShell(Shell* shell) { m_shell = shell; }

 private:
  Dialog* m_mainWindow = nullptr;
  Shell* m_shell = nullptr;  // null: the system's shell
};

}  // namespace orvalen
