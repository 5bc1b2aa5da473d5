/*
 * Maps each reader, PNG, picture and refusal error onto one Message, and each Message onto the
 * engine's text, so the *Text helpers are those two steps composed. A failed write gets either a
 * formatted box text or a short reason: the system's own words, trimmed and lowered, else a fixed
 * phrase for the step that failed.
 */
#include "convert/error_texts.h"

#include <cstdio>
#include <string_view>

#include "convert/texts.h"

namespace orvalen {

const char* MessageText(Message message) {
  switch (message) {
    case Message::OpenFile: return texts::kOpenFileError;
    case Message::ReadFile: return texts::kReadFileError;
    case Message::NotBitmap: return texts::kNotABitmap;
    case Message::OutOfMemory: return texts::kDibAllocationFailed;
    case Message::Os2Bitmap: return texts::kOs2NotSupported;
    case Message::NotPicture: return texts::kNotAPicture;
    case Message::SameSize: return texts::kSameSizeRefused;
    case Message::TargetIsInput: return texts::kTargetIsInput;
    case Message::TargetTaken: return texts::kTargetTaken;
    case Message::SixteenBits: return texts::kSixteenBitWarning;
    case Message::ConversionFailed: return texts::kConversionFailed;
  }
  // Reached when the value matches no case; the text for a failed conversion is the fallback.
  return texts::kConversionFailed;
}

Message MessageOf(ReadError error) {
  switch (error) {
    case ReadError::Open: return Message::OpenFile;
    case ReadError::Read: return Message::ReadFile;
    case ReadError::NotBitmap: return Message::NotBitmap;
    case ReadError::Allocation: return Message::OutOfMemory;
    case ReadError::UnsupportedHeader: return Message::Os2Bitmap;
  }
  return Message::NotBitmap;
}

Message MessageOf(PngError error) {
  switch (error) {
    case PngError::Truncated:
    case PngError::BadChunk:
    case PngError::BadCrc:
    // Damaged or cut-off data counts as a read failure, and a PNG that is too large counts as out
    // of memory.
    case PngError::BadImageData: return Message::ReadFile;
    case PngError::TooLarge: return Message::OutOfMemory;
    case PngError::NotPng:
    case PngError::BadHeader:
    case PngError::BadPalette:
    // A file that is not a PNG, or a PNG this reader does not take, falls through to NotPicture.
    case PngError::Unsupported: break;
  }
  return Message::NotPicture;
}

Message MessageOf(PictureError error) {
  switch (error) {
    case PictureError::Open: return Message::OpenFile;
    case PictureError::Read: return Message::ReadFile;
    case PictureError::NotBitmap: return Message::NotBitmap;
    case PictureError::Os2Bitmap: return Message::Os2Bitmap;
    case PictureError::TooLarge: return Message::OutOfMemory;
    case PictureError::NotPicture:
    // A stopped read is also reported as NotPicture.
    case PictureError::Stopped: break;
  }
  return Message::NotPicture;
}

Message MessageOf(Refusal refusal) {
  switch (refusal) {
    case Refusal::SameSize: return Message::SameSize;
    case Refusal::TargetIsInput: return Message::TargetIsInput;
    case Refusal::TargetTaken: return Message::TargetTaken;
  }
  return Message::TargetTaken;
}

const char* ReadErrorText(ReadError error) { return MessageText(MessageOf(error)); }

const char* PngErrorText(PngError error) { return MessageText(MessageOf(error)); }

const char* RefusalText(Refusal refusal) { return MessageText(MessageOf(refusal)); }

std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box) {
  // snprintf cuts the formatted text to 255 bytes, and the status enters it as its integer value.
  char text[256];
  std::snprintf(text, sizeof text,
                box == WriteErrorBox::Short ? texts::kWriteErrorShort : texts::kWriteErrorLong,
                static_cast<int>(status));
  return text;
}

std::string SystemReasonText(const std::error_code& reason) {
  if (!reason) return {};
  std::string text = reason.message();
  // Trailing full stops, ideographic ones included, and spaces and line ends are stripped in any
  // order until another character ends the text: "Denied.\r\n" becomes "Denied".
  constexpr std::string_view kIdeographicFullStop = "\u3002";  // how Chinese texts end
  while (!text.empty()) {
    if (text.ends_with(kIdeographicFullStop)) {
      text.resize(text.size() - kIdeographicFullStop.size());
    } else if (text.back() == '.' || text.back() == ' ' || text.back() == '\n' ||
               text.back() == '\r') {
      text.pop_back();
    } else {
      break;
    }
  }
  // "Permission denied" becomes "permission denied"; "NTFS ..." stays as it is.
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // The size check leaves a one-letter text as it is.
  if (text.size() > 1 && upper(text[0]) && !upper(text[1])) text[0] += 'a' - 'A';
  return text;
}

std::string WriteFailureReason(const WriteFailure& failure) {
  // This is checked before the system reason, so the step always reads the same whatever error
  // code came with it.
  if (failure.step == WriteStep::NotRegularFile) return "not a regular file";
  if (std::string text = SystemReasonText(failure.reason); !text.empty()) return text;
  switch (failure.step) {
    case WriteStep::CreateTemporary: return "the temporary file could not be created";
    case WriteStep::Write: return "the disk took fewer bytes than were written";
    case WriteStep::Flush: return "the file could not be brought to the disk";
    case WriteStep::Replace: return "the file could not be replaced";
    case WriteStep::NotRegularFile: break;
  }
  // Any step not listed gets the same words as a file that is not regular.
  return "not a regular file";
}

}  // namespace orvalen
