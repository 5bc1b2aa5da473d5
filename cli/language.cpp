/*
 * Picks Chinese or English from the first non-empty of LC_ALL, LC_MESSAGES and LANG, falling back
 * to `unset` when none is set.
 */
#include "cli/language.h"

#include <cstdlib>
#include <string_view>

namespace orvalen::cli {

Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang, Language unset) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name = value;
    const bool chinese = name == "zh" || name.starts_with("zh_") || name.starts_with("zh.") ||
                         name.starts_with("zh@");
    // The first set variable decides even when it names no Chinese locale: LC_ALL=C with
    // LANG=zh_CN gives English.
    return chinese ? Language::Chinese : Language::English;
  }
  return unset;
}

Language LanguageOfEnvironment(Language unset) {
  return LanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"), unset);
}

}  // namespace orvalen::cli
