// orvalen-cli --list: prints each image of each icon file (index from 1, size, bits per
// pixel, BMP or PNG, bytes) and what is broken in it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "cli/language.h"

namespace orvalen::cli {

// Lists the icons on `out`, in `language`; says on `err` which cannot be read. Returns 0 when every
// icon was read and is sound, 1 otherwise.
int ListIcons(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
              FileSystem& files = DefaultFileSystem(), Language language = Language::English);

}  // namespace orvalen::cli
