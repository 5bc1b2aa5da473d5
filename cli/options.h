// The command line of orvalen-cli, parsed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvalen::cli {

enum class Transparency { Auto, None, Color };

struct Options {
  std::optional<int> size;       // 16, 32 or 48; proposed from each bitmap when absent
  int depth = 8;                 // 4, 8, 16 or 24
  std::optional<bool> stretch;   // as proposed when absent
  Transparency transparency = Transparency::Auto;
  std::string red, green, blue;  // the colour's decimal texts, with Transparency::Color
  bool multi = false;
  std::string output;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> bitmaps;
};

struct ParseResult {
  Options options;
  std::string error;  // not empty: a usage error, said in one line
};

ParseResult ParseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace orvalen::cli
