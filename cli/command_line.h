// The program's arguments as UTF-8, whatever the platform's own encoding of them.
#pragma once

#include <string>
#include <vector>

namespace orvalen::cli {

// Without argv[0]. On Windows the arguments are read again in UTF-16 and the console is
// switched to UTF-8, so that any file name and the Chinese messages come through.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace orvalen::cli
