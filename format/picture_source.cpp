#include "format/picture_source.h"

#include <array>

#include "format/bmp_source.h"
#include "format/png_source.h"
#include "format/png_structure.h"

namespace orvalen {

Expected<std::vector<std::unique_ptr<PictureSource>>, PictureError> OpenPictureFile(
    FileSystem& files, const std::string& path, const PictureBudget& budget) {
  std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(PictureError::Open);
  std::array<std::uint8_t, kPngSignature.size()> start{};
  const std::optional<std::size_t> got = file->Read(start.data(), start.size());
  if (!got || !file->Seek(0)) return Unexpected(PictureError::Read);
  // Whatever is not another format is a bitmap, or gets the bitmap reader's refusal.
  Expected<std::unique_ptr<PictureSource>, PictureError> source =
      HasPngSignature(std::span(start.data(), *got)) ? OpenPngPicture(std::move(file), budget)
                                                     : OpenBitmapPicture(std::move(file), budget);
  if (!source) return Unexpected(source.error());
  std::vector<std::unique_ptr<PictureSource>> pictures;
  pictures.push_back(std::move(*source));
  return pictures;
}

}  // namespace orvalen
