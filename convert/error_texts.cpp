#include "convert/error_texts.h"

#include <cstdio>

#include "convert/texts.h"

namespace orvalen {

const char* ReadErrorText(ReadError error) {
  switch (error) {
    case ReadError::Open: return texts::kOpenFileError;
    case ReadError::Read: return texts::kReadFileError;
    case ReadError::NotBitmap: return texts::kNotABitmap;
    case ReadError::Allocation: return texts::kDibAllocationFailed;
    case ReadError::UnsupportedHeader: return texts::kOs2NotSupported;
  }
  return texts::kNotABitmap;
}

const char* PngErrorText(PngError error) {
  switch (error) {
    case PngError::Truncated:
    case PngError::BadChunk:
    case PngError::BadCrc:
    case PngError::BadImageData: return texts::kReadFileError;
    case PngError::TooLarge: return texts::kDibAllocationFailed;
    case PngError::NotPng:
    case PngError::BadHeader:
    case PngError::BadPalette:
    case PngError::Unsupported: break;
  }
  return texts::kNotAPicture;
}

const char* RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::SameSize: return texts::kSameSizeRefused;
    case Refusal::TargetIsInput: return texts::kTargetIsInput;
    case Refusal::TargetTaken: return texts::kTargetTaken;
  }
  return texts::kTargetTaken;
}

std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box) {
  char text[256];
  std::snprintf(text, sizeof text,
                box == WriteErrorBox::Short ? texts::kWriteErrorShort : texts::kWriteErrorLong,
                static_cast<int>(status));
  return text;
}

}  // namespace orvalen
