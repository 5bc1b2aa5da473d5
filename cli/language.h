// The one language of a run of orvalen-cli: Chinese under a zh locale, English otherwise;
// without a locale in the environment, the user's language as the system's settings say.
#pragma once

#include "convert/language.h"

namespace orvalen::cli {

using orvalen::Language;
using orvalen::Say;

// The language that the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// names, as gettext looks (each may be null): Chinese for "zh" and "zh_*", else English;
// `unset` when none of them is set.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang,
                    Language unset = Language::English);

// LanguageOf the process's environment, `unset` when it names no locale.
Language LanguageOfEnvironment(Language unset);

}  // namespace orvalen::cli
