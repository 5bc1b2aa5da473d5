// Holds the bitmap picture source to the bitmap reader, for tests: the source must give
// the picture that the reader's DIB shows through ReadDibRgbaRows (row for row, alpha
// included), the same facts, and refuse what the reader refuses with the matching error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/dib_rgba_rows.h"
#include "format/bitmap_reader.h"
#include "format/bmp_source.h"
#include "format/twin_reader.h"
#include "tests/support/memory_file_system.h"

namespace orvalen::test {

// What reading a bitmap gives: a refusal, or its facts and its rows top first.
struct PictureOutcome {
  std::optional<PictureError> error;
  PictureFacts facts;
  std::vector<std::uint8_t> rgba;  // every row handed over, one after another

  friend bool operator==(const PictureOutcome&, const PictureOutcome&) = default;
};

// The picture error that the reader's refusal stands for.
inline PictureError PictureErrorFor(ReadError error) {
  switch (error) {
    case ReadError::Open: return PictureError::Open;
    case ReadError::Read: return PictureError::Read;
    case ReadError::NotBitmap: return PictureError::NotBitmap;
    case ReadError::Allocation: return PictureError::TooLarge;
    case ReadError::UnsupportedHeader: return PictureError::Os2Bitmap;
  }
  return PictureError::Open;
}

// The bitmap `bytes` through the reader: ReadBitmapFile, then ReadDibRgbaRows with the
// alpha rule of a whole DIB. Its facts as the reader knows them: the twin's size, the bit
// count the file states, alpha possible for a 32-bit twin.
inline PictureOutcome ThroughReader(std::span<const std::uint8_t> bytes) {
  MemoryFileSystem files;
  files.AddFile("picture.bmp", bytes);
  PictureOutcome outcome;
  const Expected<std::unique_ptr<PackedDib>, ReadError> dib = ReadBitmapFile(files, "picture.bmp");
  if (!dib) {
    outcome.error = PictureErrorFor(dib.error());
    return outcome;
  }
  const BitmapInfoHeader header = (*dib)->Header();
  outcome.facts.width = static_cast<std::uint32_t>(header.biWidth);
  outcome.facts.height = static_cast<std::uint32_t>(header.biHeight);
  outcome.facts.bitCount = StoredBitCount(files, "picture.bmp").value_or(0);
  outcome.facts.mayHaveAlpha = header.biBitCount == 32;
  ReadDibRgbaRows(**dib, DibCarriesAlpha(**dib),
                  [&](std::uint32_t, std::span<const std::uint8_t> rgba) {
                    outcome.rgba.insert(outcome.rgba.end(), rgba.begin(), rgba.end());
                  });
  return outcome;
}

// Reads every row of `source` once, checking that they come top first, each once and
// width x 4 bytes long.
inline PictureOutcome ReadAllRows(PictureSource& source) {
  PictureOutcome outcome;
  outcome.facts = source.Facts();
  std::uint32_t next = 0;
  outcome.error = source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    EXPECT_EQ(y, next++) << "rows come top first, each once";
    EXPECT_EQ(rgba.size(), std::size_t{4} * outcome.facts.width);
    outcome.rgba.insert(outcome.rgba.end(), rgba.begin(), rgba.end());
    return true;
  });
  if (outcome.error) outcome.rgba.clear();  // a refusal is compared as the reader gives it
  return outcome;
}

// The bitmap `bytes` through the picture source within `budget`, read twice from one
// source: both reads must give the same.
inline PictureOutcome ThroughSource(std::span<const std::uint8_t> bytes,
                                    const PictureBudget& budget = kPictureBudget) {
  MemoryFileSystem files;
  files.AddFile("picture.bmp", bytes);
  Expected<std::unique_ptr<PictureSource>, PictureError> source =
      OpenBitmapPicture(files.OpenRead("picture.bmp"), budget);
  if (!source) {
    PictureOutcome refused;
    refused.error = source.error();
    return refused;
  }
  PictureOutcome first = ReadAllRows(**source);
  EXPECT_TRUE(first == ReadAllRows(**source)) << "a second read gives the same";
  if (first.error) first.facts = {};  // a refusal is compared as the reader gives it
  return first;
}

// Whether the bitmap's pixels are run-length data (decoded whole, within the budget).
inline bool IsRunLengthBitmap(std::span<const std::uint8_t> bytes) {
  MemoryFileSystem files;
  files.AddFile("picture.bmp", bytes);
  const std::optional<BmpHeader> header = StoredBmpHeader(files, "picture.bmp");
  return header && (header->compression == BmpCompression::Rle4 ||
                    header->compression == BmpCompression::Rle8 ||
                    header->compression == BmpCompression::Rle24);
}

// A budget that holds only a few rows at once, so that a small picture is read in many
// bands.
inline constexpr PictureBudget kFewRowsBudget{3 * 1024, kPictureBudget.chunksWalked,
                                              kPictureBudget.pixelsWorked};

// The source gives what the reader gives; read a few rows at a time too, it gives the same,
// unless it is run-length data, which is then too large to hold whole.
inline void ExpectSourceGivesReadersPicture(std::span<const std::uint8_t> bytes) {
  const PictureOutcome expected = ThroughReader(bytes);
  const PictureOutcome got = ThroughSource(bytes);
  EXPECT_EQ(got.error, expected.error);
  EXPECT_TRUE(got.facts == expected.facts);
  EXPECT_EQ(got.rgba.size(), expected.rgba.size());
  EXPECT_TRUE(got.rgba == expected.rgba) << "the rows differ";

  const PictureOutcome inBands = ThroughSource(bytes, kFewRowsBudget);
  if (inBands.error == PictureError::TooLarge && !expected.error && IsRunLengthBitmap(bytes))
    return;
  EXPECT_EQ(inBands.error, expected.error) << "read a few rows at a time";
  EXPECT_TRUE(inBands == got) << "read a few rows at a time, the picture differs";
}

}  // namespace orvalen::test
