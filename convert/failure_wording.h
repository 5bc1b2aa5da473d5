// A failure of one picture or its icon in words, the same for every front end: orvalen-cli
// prints "NAME: cause" on a line, the Windows program shows it in one box.
#pragma once

#include <optional>
#include <string>

#include "convert/icon_conversion.h"
#include "convert/language.h"

namespace orvalen {

// What failed when `result`'s icon could not be written: "cannot write: permission denied;
// nothing was changed", "无法写入: 不是普通文件; 未做任何改动".
std::string WriteFailureWording(const IconResult& result, Language language);

// The same for a file whose write failed for `failure`.
std::string WriteFailureWording(const WriteFailure& failure, Language language);

// Why an icon cannot be taken apart, for the failures of reading it that are the icon's own:
// "not an icon this program can read" ("不是本程序认可的图标文件"), too large, stopped. Nothing
// for a file that cannot be opened or read: those are the engine's messages (MessageOf),
// which each front end words as it words them elsewhere.
std::optional<std::string> IconReadWording(PictureError error, Language language);

// The words for a target that is a folder or another thing that is not a regular file:
// what WriteFailureWording says when the write refused it.
std::string NotRegularFileWording(Language language);

}  // namespace orvalen
