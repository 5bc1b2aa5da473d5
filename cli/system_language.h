// The user's language as the system's own settings give it, for a run whose environment
// names no locale. Each platform has its own answer.
#pragma once

#include "cli/language.h"

namespace orvalen::cli {

// On Windows, the user's interface language (Chinese for every Chinese one); elsewhere,
// where the locale variables are the settings, English.
Language SystemLanguage();

}  // namespace orvalen::cli
