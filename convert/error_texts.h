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

// The message for a PNG picture that cannot be read; the caption is its path.
const char* PngErrorText(PngError error);

// Why the modern road refuses a picture.
enum class Refusal {
  SameSize,       // its image would be a second image of one size in the icon
  TargetIsInput,  // the icon would replace one of the pictures
  TargetTaken,    // an earlier picture of this run has written that icon
};

// The message for a refused picture; the caption is its path.
const char* RefusalText(Refusal refusal);

// Which box a failed write shows: the short one after a single icon, the long one after
// a multi-image icon.
enum class WriteErrorBox { Short, Long };

// The text of the error box for a failed write, with the writer's code in it.
std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box);

}  // namespace orvalen
