// Reading a whole file through the file layer, for the readers that need all of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace orvalen {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(FileSystem& files, const std::string& path);

}  // namespace orvalen
