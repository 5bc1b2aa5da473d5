// orvalen-cli's arguments on POSIX systems, where they arrive as UTF-8 already. The Windows
// console's are read in win/cli/command_line.cpp.
#include "cli/command_line.h"

namespace orvalen::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace orvalen::cli
