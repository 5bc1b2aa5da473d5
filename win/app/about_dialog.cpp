/*
 * Routes the About box's commands: Close ends it with IDOK, and the Cancel id opens the help
 * document while leaving the box open. Set-up swaps in a banner scaled to the window's DPI.
 */
#include "win/app/about_dialog.h"

#include "win/app/dpi_art.h"
#include "win/app/help_document.h"
#include "win/app/resource.h"
#include "win/framework/dpi.h"

namespace orvalen {

CAboutDialog::CAboutDialog(Dialog* parent) : MappedDialog(IDD_ABOUT, parent) {}

std::span<const MessageEntry<CAboutDialog>> CAboutDialog::GetMessageMap() {
  static const MessageEntry<CAboutDialog> map[] = {
      MapCommand(IDC_ABOUT_CLOSE, &CAboutDialog::OnAboutClose),
      MapCommand(IDCANCEL, &CAboutDialog::OpenReadme),
  };
  return map;
}

bool CAboutDialog::OnInitDialog() {
  const bool result = MappedDialog::OnInitDialog();
  // Runs after the base set-up, so the controls exist. m_banner keeps the scaled bitmap alive
  // while the control shows it.
  ShowArtAtDpi(FindPictureControl(Hwnd()), IDB_ABOUT_BANNER, WindowDpi(Hwnd()), m_banner);
  return result;
}

void CAboutDialog::OnAboutClose() { EndDialog(IDOK); }

void CAboutDialog::OpenReadme() { OpenHelpDocument(Hwnd()); }

}  // namespace orvalen
