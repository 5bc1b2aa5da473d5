/*
 * Tells a picture file's format from its first kPictureSniffBytes bytes and opens it with the
 * matching reader. The checks run in one order: PNG signature, icon signature, each platform
 * reader in turn, and a bitmap for whatever none of them claims. PictureFormatOf and
 * OpenPictureFile follow the same order, so a format named by one is the one the other opens.
 * Readers that yield a single picture are wrapped by OnePicture into a one-element list.
 */
#include "format/picture_source.h"

#include <array>

#include "format/bmp_source.h"
#include "format/icon_source.h"
#include "format/png_source.h"
#include "format/png_structure.h"

namespace orvalen {

namespace {

// One picture as the pictures of a file.
Expected<PictureSources, PictureError> OnePicture(
    Expected<std::unique_ptr<PictureSource>, PictureError> source) {
  // A reader's error passes through unchanged; on success the list holds exactly that one picture.
  if (!source) return Unexpected(source.error());
  PictureSources pictures;
  pictures.push_back(std::move(*source));
  return pictures;
}

}  // namespace

PictureFormat PictureFormatOf(std::span<const std::uint8_t> start) {
  if (HasPngSignature(start)) return PictureFormat::Png;
  if (HasIconSignature(start)) return PictureFormat::Icon;
  for (const PlatformPictureReader& reader : PlatformPictureReaders()) {
    if (reader.recognises(start)) return reader.format;
  }
  return PictureFormat::Bitmap;
}

PictureFormat PictureFormatOfFile(FileSystem& files, const std::string& path) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  std::array<std::uint8_t, kPictureSniffBytes> start{};
  // A file that cannot be opened is sniffed as zero bytes, while a failed read skips sniffing and
  // gives Bitmap.
  const std::optional<std::size_t> got = file ? file->Read(start.data(), start.size()) : 0;
  return got ? PictureFormatOf(std::span(start.data(), *got)) : PictureFormat::Bitmap;
}

Expected<PictureSources, PictureError> OpenPictureFile(FileSystem& files, const std::string& path,
                                                       const PictureBudget& budget) {
  std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(PictureError::Open);
  std::array<std::uint8_t, kPictureSniffBytes> bytes{};
  const std::optional<std::size_t> got = file->Read(bytes.data(), bytes.size());
  // The seek back to 0 is required because every reader is handed the file positioned at its
  // start. A file shorter than the sniff size is still judged on the bytes it has.
  if (!got || !file->Seek(0)) return Unexpected(PictureError::Read);
  const std::span<const std::uint8_t> start(bytes.data(), *got);
  if (HasPngSignature(start)) return OnePicture(OpenPngPicture(std::move(file), budget));
  if (HasIconSignature(start)) return OpenIconPictures(std::move(file), budget);
  for (const PlatformPictureReader& reader : PlatformPictureReaders()) {
    if (reader.recognises(start)) return reader.open(std::move(file), budget);
  }
  // Whatever is not another format is a bitmap, or gets the bitmap reader's refusal.
  return OnePicture(OpenBitmapPicture(std::move(file), budget));
}

}  // namespace orvalen
