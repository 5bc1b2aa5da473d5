/*
 * Words write failures and icon read errors for the user in the chosen language, each write
 * failure in the shape "cannot write: reason; nothing was changed". A result without a write
 * failure is worded as more than an icon can hold.
 */
#include "convert/failure_wording.h"

namespace orvalen {

namespace {

std::string CannotWrite(const std::string& reason, Language language) {
  return Say(language, "cannot write: ", "无法写入: ") + reason +
         Say(language, "; nothing was changed", "; 未做任何改动");
}

}  // namespace

std::string WriteFailureWording(const IconResult& result, Language language) {
  if (!result.writeFailure) {
    return CannotWrite(Say(language, "over 65,535 images or 4 GiB, more than an icon can hold",
                           "超过 65535 个图像或 4 GiB, 图标无法容纳"),
                       language);
  }
  return WriteFailureWording(*result.writeFailure, language);
}

std::string WriteFailureWording(const WriteFailure& failure, Language language) {
  // This goes through NotRegularFileWording so that the reason is in the chosen language rather
  // than WriteFailureReason's English phrase.
  if (failure.step == WriteStep::NotRegularFile) return NotRegularFileWording(language);
  return CannotWrite(WriteFailureReason(failure), language);
}

std::optional<std::string> IconReadWording(PictureError error, Language language) {
  switch (error) {
    case PictureError::Open:
    // Open and read errors yield no wording, as does any value not listed.
    case PictureError::Read: return std::nullopt;
    case PictureError::NotBitmap:
    case PictureError::Os2Bitmap:
    case PictureError::NotPicture:
      return Say(language, "not an icon this program can read", "不是本程序认可的图标文件");
    case PictureError::TooLarge:
      return Say(language, "the icon is too large to read", "图标太大, 无法读取");
    case PictureError::Stopped: return Say(language, "stopped", "已停止");
  }
  return std::nullopt;
}

std::string NotRegularFileWording(Language language) {
  return CannotWrite(Say(language, "not a regular file", "不是普通文件"), language);
}

}  // namespace orvalen
