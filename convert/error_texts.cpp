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

std::string PngErrorText(PngError error) {
  if (error == PngError::TooLarge) return texts::kDibAllocationFailed;
  return std::string(texts::kReadFileError) + ": " + std::string(DescribePngError(error));
}

std::string WriteErrorText(IconWriteStatus status, WriteErrorBox box) {
  char text[256];
  std::snprintf(text, sizeof text,
                box == WriteErrorBox::Short ? texts::kWriteErrorShort : texts::kWriteErrorLong,
                static_cast<int>(status));
  return text;
}

}  // namespace orvalen
