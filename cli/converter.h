// Converts the bitmaps of one command line with the conversion job, as the Windows
// program's batch does: each bitmap's options are proposed from its size, then overridden
// by what the command line says.
#pragma once

#include <ostream>

#include "base/file_system.h"
#include "cli/options.h"
#include "convert/message_host.h"

namespace orvalen::cli {

// Returns the exit status: 0 when every bitmap was converted, 1 when any failed.
int ConvertAll(const Options& options, MessageHost& host, std::ostream& out,
               FileSystem& files = DefaultFileSystem());

}  // namespace orvalen::cli
