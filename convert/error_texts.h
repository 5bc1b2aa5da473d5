// What the user is told for each error the engine reports: the one place where an error
// value becomes text.
#pragma once

#include <string>

#include "format/bitmap_reader.h"
#include "format/icon_file_writer.h"
#include "format/png_structure.h"

namespace orvalen {

// The reader's message for `error`; the caption is the bitmap's path.
const char* ReadErrorText(ReadError error);

// The message for a PNG file that cannot be decoded (the caption is its path): for one too
// large to convert within a conversion's memory, the allocation message, as a bitmap too
// large to hold gets; else the read error and what is wrong with the file.
std::string PngErrorText(PngError error);

// Which box a failed write shows: the short one after a single icon, the long one after
// a multi-image icon.
enum class WriteErrorBox { Short, Long };

// The text of the error box for a failed write, with the writer's code in it.
std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box);

}  // namespace orvalen
