#include "format/picture_source.h"

#include <array>

#include "format/bmp_source.h"
#include "format/png_source.h"
#include "format/png_structure.h"

namespace orvalen {

namespace {

// The first bytes of a file, which tell its format.
constexpr std::size_t kFormatBytes = 16;

}  // namespace

PictureFormat PictureFormatOf(std::span<const std::uint8_t> start) {
  if (HasPngSignature(start)) return PictureFormat::Png;
  return PictureFormat::Bitmap;
}

PictureFormat PictureFormatOfFile(FileSystem& files, const std::string& path) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  std::array<std::uint8_t, kFormatBytes> start{};
  const std::optional<std::size_t> got = file ? file->Read(start.data(), start.size()) : 0;
  return got ? PictureFormatOf(std::span(start.data(), *got)) : PictureFormat::Bitmap;
}

Expected<std::vector<std::unique_ptr<PictureSource>>, PictureError> OpenPictureFile(
    FileSystem& files, const std::string& path, const PictureBudget& budget) {
  std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(PictureError::Open);
  std::array<std::uint8_t, kFormatBytes> start{};
  const std::optional<std::size_t> got = file->Read(start.data(), start.size());
  if (!got || !file->Seek(0)) return Unexpected(PictureError::Read);
  // Whatever is not another format is a bitmap, or gets the bitmap reader's refusal.
  Expected<std::unique_ptr<PictureSource>, PictureError> source =
      PictureFormatOf(std::span(start.data(), *got)) == PictureFormat::Png
          ? OpenPngPicture(std::move(file), budget)
          : OpenBitmapPicture(std::move(file), budget);
  if (!source) return Unexpected(source.error());
  std::vector<std::unique_ptr<PictureSource>> pictures;
  pictures.push_back(std::move(*source));
  return pictures;
}

Expected<bool, PictureError> PictureHasAlpha(PictureSource& source, std::stop_token stop) {
  if (!source.Facts().mayHaveAlpha) return false;
  bool found = false;
  const std::optional<PictureError> error = source.ReadRows(
      [&](std::uint32_t, std::span<const std::uint8_t> rgba) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
          if (rgba[i] != 0xFF) {
            found = true;
            return false;
          }
        }
        return true;
      },
      stop);
  if (error) return Unexpected(*error);
  return found;
}

}  // namespace orvalen
