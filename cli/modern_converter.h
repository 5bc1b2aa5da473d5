// The modern road of orvalen-cli: turns bitmaps and PNG pictures into icons of several
// sizes with 32-bit images (alpha kept) and PNG images from a chosen size up.
#pragma once

#include <ostream>
#include <string>

#include "base/file_system.h"
#include "cli/options.h"
#include "convert/message_host.h"

namespace orvalen::cli {

// Whether the file at `path` begins with the PNG signature; false when it cannot be read.
bool IsPngFile(FileSystem& files, const std::string& path);

// Returns the exit status: 0 when every picture was converted, 1 when any failed.
int ConvertAllModern(const Options& options, MessageHost& host, std::ostream& out,
                     FileSystem& files = DefaultFileSystem());

}  // namespace orvalen::cli
