// One picture file as every reader of pictures sees it, whatever its format: its facts from
// the headers alone, then its rows as straight RGBA, top row first, read in bands from the
// file as often as a caller asks, within one budget, and stoppable.
//
// A format is told from the file's first bytes, never from its name. Each format has one
// reader beside its parser (the bitmap's, the PNG's); a file holds one picture, or several
// (an icon's images).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"

namespace orvalen {

// What a picture file is.
enum class PictureFormat { Bitmap, Png, Icon, Jpeg, Gif, Tiff };

// What a picture's headers say, learnt without reading its pixels.
struct PictureFacts {
  PictureFormat format = PictureFormat::Bitmap;
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitCount = 0;  // bits per pixel as stored (a PNG's samples x bit depth; the
                               // bit count a bitmap's own header states)
  // Whether the headers allow a pixel less than fully opaque (a PNG with an alpha channel or
  // tRNS, a 32-bit bitmap, an alpha mask). Only reading the rows tells whether one is
  // (PictureHasAlpha).
  bool mayHaveAlpha = false;

  friend bool operator==(const PictureFacts&, const PictureFacts&) = default;
};

// Why a picture cannot be read, for every format alike; convert/error_texts.h words each.
enum class PictureError {
  Open,        // the file cannot be opened, or is not a regular file
  Read,        // the file ends before its picture does, a read fails, or its data is
               // damaged (a CRC, a compressed stream that does not inflate)
  NotBitmap,   // a bitmap whose headers make no picture we convert
  Os2Bitmap,   // a bitmap header of a size that no version of the format has
  NotPicture,  // no format we read, or one whose headers make no picture
  TooLarge,    // reading it would pass the budget
  Stopped,     // the caller asked it to stop
};

// What reading one picture may cost, whatever the file claims: past any of these the picture
// is refused (PictureError::TooLarge) before anything large is allocated.
struct PictureBudget {
  // Bytes a reader holds at once: a band of rows, a picture decoded whole (run-length
  // data, an interlaced PNG at its own depth), a picture kept for a second pass.
  std::uint64_t bytesHeld = std::uint64_t{32} << 20;
  // Chunks (or blocks, or records) of a file walked before its picture ends.
  std::uint64_t chunksWalked = std::uint64_t{1} << 24;
  // Pixels of the picture: width x height, each decoded at most a few times.
  std::uint64_t pixelsWorked = std::uint64_t{1} << 28;
};
inline constexpr PictureBudget kPictureBudget{};

// Receives the rows of a picture, top row first, each once: row y and its width x 4 bytes
// of straight RGBA. Returns false when it has seen enough, which ends the read as a success.
using RowVisitor = std::function<bool(std::uint32_t y, std::span<const std::uint8_t> rgba)>;

// One picture of a file.
class PictureSource {
 public:
  virtual ~PictureSource() = default;

  virtual const PictureFacts& Facts() const = 0;

  // Reads the picture from its start and hands its rows to `visit`, holding at most the
  // budget's bytes; each call reads the file again. Rows already handed over stay handed
  // over when a later error is found. Between rows (at least every band), a stop requested
  // through `stop` ends the read with PictureError::Stopped. Nothing on success (the
  // visitor may have ended it early); else why not.
  [[nodiscard]] virtual std::optional<PictureError> ReadRows(const RowVisitor& visit,
                                                             std::stop_token stop = {}) = 0;
};

// The pictures of one file.
using PictureSources = std::vector<std::unique_ptr<PictureSource>>;

// How many of a file's first bytes a format is told from.
inline constexpr std::size_t kPictureSniffBytes = 16;

// A reader of picture files that the platform provides through its own codecs (JPEG, GIF
// and more), asked after the formats read here.
struct PlatformPictureReader {
  PictureFormat format;
  // Whether a file that begins with `start` (up to kPictureSniffBytes) is this reader's.
  bool (*recognises)(std::span<const std::uint8_t> start);
  // Opens the file, positioned at its start, and reads its headers within the budget.
  Expected<PictureSources, PictureError> (*open)(std::unique_ptr<ReadableFile> file,
                                                 const PictureBudget& budget);
};

// The platform's readers, defined once per platform (codecs/ on Linux, win/codecs/ on
// Windows).
std::span<const PlatformPictureReader> PlatformPictureReaders();

// The format of a file that begins with `start` (up to kPictureSniffBytes); Bitmap for what
// no other format claims, which the bitmap reader then judges.
PictureFormat PictureFormatOf(std::span<const std::uint8_t> start);
// The format of the file at `path`; Bitmap when it cannot be read.
PictureFormat PictureFormatOfFile(FileSystem& files, const std::string& path);

// Opens the picture file at `path` and reads its headers: its pictures (one, or each image
// of an icon) with their facts. The file is told by its first bytes: PNG, icon or cursor,
// a platform reader's format, else a bitmap.
[[nodiscard]] Expected<PictureSources, PictureError> OpenPictureFile(
    FileSystem& files, const std::string& path, const PictureBudget& budget = kPictureBudget);

// Whether any pixel of the picture is less than fully opaque: the one rule for "has alpha".
// Reads until the first such pixel. A 32-bit bitmap whose fourth bytes are 0 in every pixel
// is read as opaque by its source, so this answers false for it.
[[nodiscard]] Expected<bool, PictureError> PictureHasAlpha(PictureSource& source,
                                                           std::stop_token stop = {});

}  // namespace orvalen
