// The command line of orvalen-cli, parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/language.h"
#include "convert/icon_recipe.h"

namespace orvalen::cli {

struct Options {
  // What --size, --depth, --fit (--stretch, --no-stretch), --margin, --filter, --png-from,
  // --palette, --dither, --transparent, --tolerance and --preset say; what they leave is
  // proposed for each picture.
  IconRecipe recipe;
  bool multi = false;
  std::string output;
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool list = false;                 // --list: the arguments are icons to list
  bool extract = false;              // --extract: the arguments are icons to take apart,
                                     // into the folder --output names
  bool force = false;                // --force: --extract replaces existing files
  std::vector<std::string> bitmaps;  // the pictures, or, with --list, the icons
};

struct ParseResult {
  Options options;
  std::string error;  // not empty: a usage error, said in one line in the run's language
};

ParseResult ParseOptions(const std::vector<std::string>& args,
                         Language language = Language::English);

// What --help prints, in `language`.
const char* Usage(Language language);

}  // namespace orvalen::cli
