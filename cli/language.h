// The one language of a run of orvalen-cli: Chinese under a zh locale, English otherwise.
#pragma once

#include "convert/language.h"

namespace orvalen::cli {

using orvalen::Language;
using orvalen::Say;

// The language that the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// names, as gettext looks (each may be null): Chinese for "zh" and "zh_*", else English.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang);

// LanguageOf the process's environment.
Language LanguageOfEnvironment();

}  // namespace orvalen::cli
