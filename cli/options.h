// The command line of orvalen-cli, parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/icon_pictures.h"

namespace orvalen::cli {

enum class Transparency { Auto, None, Color };

struct Options {
  std::optional<int> size;      // the first of `sizes`; proposed from each bitmap when absent
  std::vector<int> sizes;       // every size of --size, in the order given
  int depth = 8;                // 4, 8, 16, 24 or 32
  bool depthGiven = false;      // --depth or a preset named the depth
  std::optional<bool> stretch;  // as proposed when absent; --fit stretch|crop set it too
  bool pad = false;             // --fit pad
  ResizeFilter filter = ResizeFilter::Nearest;
  std::optional<int> pngFrom;  // --png-from SIZE; 0 for never; absent: 256
  bool pngFromGiven = false;
  Transparency transparency = Transparency::Auto;
  std::string red, green, blue;  // the colour's decimal texts, with Transparency::Color
  bool multi = false;
  std::string output;
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool list = false;                 // --list: the arguments are icons to list
  std::vector<std::string> bitmaps;  // or, with --list, the icons
};

// Whether the command line asks for what only the modern road makes: several sizes or a
// size other than 16, 32 and 48, 32 bits, --fit pad, a filter other than nearest, or
// --png-from. A PNG input takes that road too; the caller tells that by the file.
bool WantsModernIcons(const Options& options);

struct ParseResult {
  Options options;
  std::string error;  // not empty: a usage error, said in one line
};

ParseResult ParseOptions(const std::vector<std::string>& args);

// The colour of --transparent R,G,B: each number's low 8 bits, as the dialog's boxes take
// theirs (a COLORREF: red in the low byte).
std::uint32_t TransparentColorOf(const Options& options);

extern const char* const kUsage;

}  // namespace orvalen::cli
