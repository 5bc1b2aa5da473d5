// The Windows builds' picture readers beyond the formats the engine reads itself: JPEG, GIF
// and TIFF through the Windows Imaging Component.
#include "format/picture_source.h"
#include "win/codecs/wic_picture.h"

namespace orvalen {
namespace {

template <PictureFormat kFormat>
bool Recognises(std::span<const std::uint8_t> start) {
  return WicFormatOf(start) == kFormat;
}

Expected<PictureSources, PictureError> OpenWithWic(std::unique_ptr<ReadableFile> file,
                                                   const PictureBudget& budget) {
  auto source = OpenWicPicture(std::move(file), budget);
  if (!source) return Unexpected(source.error());
  PictureSources pictures;
  pictures.push_back(std::move(*source));
  return pictures;
}

}  // namespace

std::span<const PlatformPictureReader> PlatformPictureReaders() {
  static constexpr PlatformPictureReader kReaders[] = {
      {PictureFormat::Jpeg, Recognises<PictureFormat::Jpeg>, OpenWithWic},
      {PictureFormat::Gif, Recognises<PictureFormat::Gif>, OpenWithWic},
      {PictureFormat::Tiff, Recognises<PictureFormat::Tiff>, OpenWithWic},
  };
  return kReaders;
}

}  // namespace orvalen
