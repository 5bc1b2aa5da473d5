// The engine's messages as orvalen-cli says them, in the one place that words them: the
// engine's own (Chinese) texts in a Chinese run, an English wording of each in an English
// run, keyed by the engine's values, never by its texts.
#pragma once

#include <string>

#include "cli/language.h"
#include "convert/error_texts.h"
#include "convert/failure_wording.h"

namespace orvalen::cli {

// The text of `message`.
std::string Wording(Message message, Language language);

// What failed when an icon could not be written (the engine words it for every front end).
using orvalen::WriteFailureWording;

}  // namespace orvalen::cli
