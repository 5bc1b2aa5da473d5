// Linux's picture readers beyond the formats the engine reads itself: JPEG through
// libjpeg-turbo, GIF through giflib.
#include "codecs/gif_source.h"
#include "codecs/jpeg_source.h"
#include "format/picture_source.h"

namespace orvalen {

std::span<const PlatformPictureReader> PlatformPictureReaders() {
  static constexpr PlatformPictureReader kReaders[] = {
      {PictureFormat::Jpeg, HasJpegSignature, OpenJpegPicture},
      {PictureFormat::Gif, HasGifSignature, OpenGifPicture},
  };
  return kReaders;
}

}  // namespace orvalen
