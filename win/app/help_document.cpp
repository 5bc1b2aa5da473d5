/*
 * Opens the bare name "readme.rtf" through the application's shell, maximised.
 */
#include "win/app/help_document.h"

#include "win/framework/application.h"

namespace orvalen {

namespace {
constexpr wchar_t kHelpDocument[] = L"readme.rtf";
}  // namespace

void OpenHelpDocument(HWND owner) {
  CurrentShell().OpenDocument(owner, kHelpDocument, SW_SHOWMAXIMIZED);
}

}  // namespace orvalen
