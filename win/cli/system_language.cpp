// The system's language on Windows: the user's interface language, which a Chinese Windows
// has whatever the console's code page is.
#include "cli/system_language.h"

#include <windows.h>

namespace orvalen::cli {

Language SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::Chinese
                                                                   : Language::English;
}

}  // namespace orvalen::cli
