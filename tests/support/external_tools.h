// Runs the outside readers (icotool, ImageMagick) that judge the icons we write.
#pragma once

#include <cstdio>
#include <string>

namespace orvalen::test {

// What `command` printed on standard output (add 2>&1 to catch errors too).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

inline bool HasCommand(const std::string& name) {
  return !CommandOutput("command -v " + name + " 2>/dev/null").empty();
}

}  // namespace orvalen::test
