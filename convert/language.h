// The two languages the engine's failures are worded in: Chinese, the engine's own, and
// English for orvalen-cli's English runs.
#pragma once

namespace orvalen {

enum class Language { English, Chinese };

// `english` or `chinese`, as `language` asks.
inline const char* Say(Language language, const char* english, const char* chinese) {
  return language == Language::Chinese ? chinese : english;
}

}  // namespace orvalen
