// Converts the pictures of one command line with the engine's conversion (one icon per
// picture, or one icon of them all with --multi), and prints a line for each.
#pragma once

#include <ostream>

#include "base/file_system.h"
#include "cli/language.h"
#include "cli/options.h"
#include "convert/message_host.h"

namespace orvalen::cli {

// Returns the exit status: 0 when every picture was converted, 1 when any failed.
// Its lines are in `language`; a failed write is said on the host, captioned with the
// icon's path.
int ConvertAll(const Options& options, MessageHost& host, std::ostream& out,
               FileSystem& files = DefaultFileSystem(), Language language = Language::English);

}  // namespace orvalen::cli
