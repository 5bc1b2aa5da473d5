// The engine's messages as orvalen-cli says them, in the one place that words them: the
// engine's own (Chinese) texts in a Chinese run, an English wording of each in an English
// run, keyed by the engine's values, never by its texts.
#pragma once

#include <string>

#include "base/file_system.h"
#include "cli/language.h"
#include "convert/error_texts.h"

namespace orvalen {
struct IconResult;
}

namespace orvalen::cli {

// The text of `message`.
std::string Wording(Message message, Language language);

// What failed when `result`'s icon could not be written, to follow its path: "cannot
// write: permission denied; nothing was changed".
std::string WriteFailureWording(const IconResult& result, Language language);

// The same for a file whose write failed for `failure`.
std::string WriteFailureWording(const WriteFailure& failure, Language language);

}  // namespace orvalen::cli
