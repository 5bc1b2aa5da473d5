#include "convert/picture_pass.h"

#include <algorithm>

namespace orvalen {
namespace {

// Whether the picture is decoded once and kept: its RGBA takes at most half of what a reader
// may hold, so that a source decoding its picture whole (run-length data) stays within the
// budget beside it.
bool KeptWhole(const PictureFacts& facts, const PictureBudget& budget) {
  const std::uint64_t bytes = std::uint64_t{facts.width} * facts.height * RgbaImage::kChannels;
  return RgbaImage::FitsLimits(facts.width, facts.height) && bytes <= budget.bytesHeld / 2;
}

// The picture decoded whole; the scan and the maker then read it from memory.
std::optional<PictureError> ReadKept(PictureSource& source, PictureTransparency& transparency,
                                     ModernIconMaker& maker, std::stop_token stop) {
  const PictureFacts& facts = source.Facts();
  RgbaImage picture(facts.width, facts.height);
  const std::optional<PictureError> error = source.ReadRows(
      [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        if (y < picture.Height() && rgba.size() == picture.RowBytes())
          std::copy(rgba.begin(), rgba.end(), picture.Row(y).begin());
        return true;
      },
      stop);
  if (error) return error;
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    if (!transparency.Scan(y, picture.Row(y))) break;  // the answer is known
  }
  transparency.FinishScan();
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    if (stop.stop_requested()) return PictureError::Stopped;
    maker.AddRow(y, picture.Row(y));
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureError> ReadPictureForIcon(PictureSource& source,
                                               PictureTransparency& transparency,
                                               ModernIconMaker& maker, std::stop_token stop,
                                               const PictureBudget& budget) {
  if (transparency.NeedsScan() && KeptWhole(source.Facts(), budget))
    return ReadKept(source, transparency, maker, stop);
  if (transparency.NeedsScan()) {
    const std::optional<PictureError> error = source.ReadRows(
        [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
          return transparency.Scan(y, rgba);
        },
        stop);
    if (error) return error;
    transparency.FinishScan();
  }
  return source.ReadRows(
      [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        maker.AddRow(y, rgba);
        return true;
      },
      stop);
}

}  // namespace orvalen
