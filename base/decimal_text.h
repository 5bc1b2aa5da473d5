// Reads the decimal number at the start of a text as the dialog's number boxes are read:
// leading blanks skipped, an optional sign, digits up to the first other character; 0
// when there are no digits. A number too large for an int is held at the int's limit.
#pragma once

#include <string_view>

namespace orvalen {

int LeadingInt(std::string_view text);

}  // namespace orvalen
