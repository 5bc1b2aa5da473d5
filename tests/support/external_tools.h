// Runs the outside readers (icotool, ImageMagick) that judge the icons we write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Every byte `command` wrote on standard output.
inline std::vector<std::uint8_t> CommandBytes(const std::string& command) {
  std::vector<std::uint8_t> out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::uint8_t buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
  }
  return out;
}

inline bool HasCommand(const std::string& name) {
  return !CommandOutput("command -v " + name + " 2>/dev/null").empty();
}

}  // namespace orvalen::test
