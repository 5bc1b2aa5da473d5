// Texts cross into the W API here: inside the program every path and message is UTF-8,
// the platform wants UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace orvalen {

// UTF-8 to UTF-16. Invalid sequences become U+FFFD, as the platform converts them.
std::wstring Widen(std::string_view utf8);

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace orvalen
