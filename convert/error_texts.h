// What the user is told for each error the engine reports: the one place where an error
// value becomes text.
#pragma once

#include <string>
#include <system_error>

#include "format/bitmap_reader.h"
#include "format/icon_file_writer.h"
#include "format/picture_source.h"
#include "format/png_structure.h"

namespace orvalen {

// Every message the engine shows about a picture, as a value, so that a front end may word
// it in its own language (MessageHost::Show); MessageText gives the engine's own text.
enum class Message {
  OpenFile,          // "打开文件错误"
  ReadFile,          // "读取文件错误"
  NotBitmap,         // "不是认可的位图格式文件"
  OutOfMemory,       // "为 DIB 分配内存失败"
  Os2Bitmap,         // "OS/2 类型位图不支持"
  NotPicture,        // "不是认可的图片格式文件"
  SameSize,          // see Refusal
  TargetIsInput,     //
  TargetTaken,       //
  SixteenBits,       // the notice before a picture is converted at 16 bits
  ConversionFailed,  // "转换操作时发生错误!"
};

const char* MessageText(Message message);

// Why the modern road refuses a picture.
enum class Refusal {
  SameSize,       // its image would be a second image of one size in the icon
  TargetIsInput,  // the icon would replace one of the pictures
  TargetTaken,    // an earlier picture of this run has written that icon
};

// The message for each error value.
Message MessageOf(ReadError error);
Message MessageOf(PngError error);
Message MessageOf(PictureError error);
Message MessageOf(Refusal refusal);

// The reader's message for `error`; the caption is the bitmap's path.
const char* ReadErrorText(ReadError error);

// The message for a PNG picture that cannot be read; the caption is its path.
const char* PngErrorText(PngError error);

// The message for a refused picture; the caption is its path.
const char* RefusalText(Refusal refusal);

// Which box a failed write shows: the short one after a single icon, the long one after
// a multi-image icon.
enum class WriteErrorBox { Short, Long };

// The text of the error box for a failed write, with the writer's code in it.
std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box);

// Why a write failed, in a few words for the end of a line such as "x.ico: cannot write:
// permission denied; nothing was changed": "not a regular file" for a target that is not a
// regular file, else the system's own reason ("permission denied", "no space left on
// device"; its text in the system's language, first letter lowered, without a closing full
// stop), else what failed.
std::string WriteFailureReason(const WriteFailure& failure);

// The system's own words for `reason`, as WriteFailureReason gives them: first letter lowered,
// without a closing full stop; empty when there is no reason or the system has no words.
std::string SystemReasonText(const std::error_code& reason);

}  // namespace orvalen
