#include "win/app/converter_app.h"

#include "win/app/help_document.h"
#include "win/app/main_dialog.h"
#include "win/app/resource.h"
#include "win/app/start_files.h"
#include "win/app/user_settings.h"
#include "win/framework/common_controls.h"
#include "win/framework/dialog.h"
#include "win/framework/scoped_handles.h"

namespace orvalen {

std::span<const MessageEntry<CConverterApp>> CConverterApp::GetMessageMap() {
  static const MessageEntry<CConverterApp> map[] = {
      MapCommand(ID_HELP, &CConverterApp::OnHelp),
  };
  return map;
}

bool CConverterApp::RouteCommand(UINT id) {
  LRESULT unused = 0;
  return DispatchToMap(GetMessageMap(), *this, WM_COMMAND, MAKEWPARAM(id, 0), 0, unused);
}

void CConverterApp::OnHelp() {
  OpenHelpDocument(MainWindow() != nullptr ? MainWindow()->Hwnd() : nullptr);
}

bool CConverterApp::InitInstance() {
  // What stands in for the framework's start-up: the common controls of the dialogs, and
  // the component runtime on this thread for the shell calls (the help document, a file's
  // properties, dropped files). Neither result is examined.
  RegisterCommonControls();
  const OleSession ole;

  // Each start is a window of its own, listing the files its command line names.
  CMainDialog dialog(nullptr, FilesOnCommandLine(GetCommandLineW()));
  dialog.UseSettings(LoadUserSettings());
  SetMainWindow(&dialog);
  dialog.DoModal();
  SetMainWindow(nullptr);
  SaveUserSettings(dialog.Settings());
  return false;
}

}  // namespace orvalen
