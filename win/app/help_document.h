// The help document, "readme.rtf", shipped beside the program.
#pragma once

#include <windows.h>

namespace orvalen {

// Asks the shell to open "readme.rtf" from the current folder, maximised, with `owner` as
// the owner of anything the shell shows. Nothing is reported when it cannot be opened.
void OpenHelpDocument(HWND owner);

}  // namespace orvalen
