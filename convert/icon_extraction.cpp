/*
 * Splits an icon into PNG files: its images are opened as picture sources, named from their facts,
 * checked against existing files unless forced, then read whole one at a time, encoded and
 * written. Names, paths and sources share one index, so paths[i] is the file of (*images)[i]. Each
 * failure returns at once, and `written` keeps the files made before it.
 */
#include "convert/icon_extraction.h"

#include <map>
#include <tuple>

#include "convert/conversion_job.h"
#include "format/icon_source.h"
#include "format/png_writer.h"

namespace orvalen {
namespace {

using SizeAndDepth = std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>;

// Images clash only when width, height and bit count all match, so a 16x16 image at 8 bits and one
// at 32 bits keep unnumbered names.
SizeAndDepth KeyOf(const PictureFacts& facts) {
  return {facts.width, facts.height, facts.bitCount};
}

// The picture of one image, read whole (an icon image is at most 256 x 256 pixels).
Expected<RgbaImage, PictureError> ReadImage(PictureSource& source, std::stop_token stop) {
  // Sized from the source's own facts; a read error or stop reported by ReadRows discards the
  // partly filled image.
  RgbaImage image(source.Facts().width, source.Facts().height);
  const std::optional<PictureError> error = source.ReadRows(
      [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
        return true;
      },
      stop);
  if (error) return Unexpected(*error);
  return image;
}

// Writes `bytes` as the file at `path`; the reason when that fails.
std::optional<WriteFailure> WriteBytes(FileSystem& files, const std::string& path,
                                       const std::vector<std::uint8_t>& bytes) {
  auto file = files.CreateReplacing(path);
  if (!file) return file.error();
  const std::optional<std::size_t> wrote = (*file)->Write(bytes.data(), bytes.size());
  // A short write and a failed commit both return the file's own account of what went wrong.
  if (!wrote || *wrote != bytes.size() || !(*file)->Commit()) return (*file)->Failure();
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ExtractedImageNames(const std::string& iconPath,
                                             const std::vector<PictureFacts>& images) {
  // Two passes: the first counts each size and depth, so the second knows before naming whether a
  // key repeats, and `numbered` then hands out 1, 2, ... only to repeated keys.
  std::map<SizeAndDepth, int> occurrences, numbered;
  for (const PictureFacts& facts : images) ++occurrences[KeyOf(facts)];
  const std::string stem = FileNameStem(iconPath);
  std::vector<std::string> names;
  for (const PictureFacts& facts : images) {
    std::string name = stem + "-" + std::to_string(facts.width) + "x" +
                       std::to_string(facts.height) + "-" + std::to_string(facts.bitCount);
    if (occurrences[KeyOf(facts)] > 1) name += "-" + std::to_string(++numbered[KeyOf(facts)]);
    names.push_back(name + ".png");
  }
  return names;
}

ExtractionResult ExtractIconImages(FileSystem& files, const std::string& iconPath,
                                   const std::string& folder, bool force, std::stop_token stop) {
  ExtractionResult result;
  std::unique_ptr<ReadableFile> file = files.OpenRead(iconPath);
  if (!file) {
    result.readError = PictureError::Open;
    return result;
  }
  Expected<PictureSources, PictureError> images = OpenIconPictures(std::move(file), kPictureBudget);
  if (!images) {
    result.readError = images.error();
    return result;
  }
  std::vector<PictureFacts> facts;
  for (const auto& image : *images) facts.push_back(image->Facts());
  const std::string target = folder.empty() ? FolderOf(iconPath) : folder;
  std::vector<std::string> paths;
  for (const std::string& name : ExtractedImageNames(iconPath, facts))
    paths.push_back(PathIn(target, name));
  // Every target is checked before any is written, so without force an existing file leaves the
  // folder untouched.
  if (!force) {
    for (const std::string& path : paths) {
      if (files.OpenRead(path)) {
        result.existing = path;
        return result;
      }
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Expected<RgbaImage, PictureError> pixels = ReadImage(*(*images)[i], stop);
    if (!pixels) {
      result.readError = pixels.error();
      return result;
    }
    if (std::optional<WriteFailure> failure = WriteBytes(files, paths[i], EncodePng(*pixels))) {
      result.failedPath = paths[i];
      result.writeFailure = failure;
      return result;
    }
    result.written.push_back(paths[i]);
  }
  return result;
}

}  // namespace orvalen
