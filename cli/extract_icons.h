// orvalen-cli --extract: writes each image of each icon as a PNG file and prints a line
// for each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "cli/language.h"

namespace orvalen::cli {

// Takes each icon in `paths` apart into `folder` (each icon's own folder when empty), which is
// made on the disk with the folders above it when missing, replacing files only when `force`.
// Prints "ICON -> PNG" on `out` for each file written, and on `err` why an icon was not (fully)
// taken apart. Returns 0 when every icon was, 1 otherwise.
int ExtractIcons(const std::vector<std::string>& paths, const std::string& folder, bool force,
                 std::ostream& out, std::ostream& err, FileSystem& files = DefaultFileSystem(),
                 Language language = Language::English);

}  // namespace orvalen::cli
