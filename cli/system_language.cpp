// The system's language on POSIX systems: a user without LC_ALL, LC_MESSAGES or LANG runs
// in the C locale, whose messages are English. Windows has its own in win/cli.
#include "cli/system_language.h"

namespace orvalen::cli {

Language SystemLanguage() { return Language::English; }

}  // namespace orvalen::cli
