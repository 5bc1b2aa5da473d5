/*
 * Builds every BMP variant the tests decode, together with a plain bitmap of the same picture for
 * comparison. AllVariants crosses the header sizes with the encodings that Offered allows, adding
 * top-down and delta options where they apply. VariantPicture picks the picture for each encoding.
 * MakeVariant turns pixel values into mask fields for the bitfields encodings, stores rows plainly
 * through MakeRows or run-length coded through EncodeRunLength and EncodeRow, and passes the
 * pieces to MakeFile, which lays out the headers, masks, table, gap and pixels. MakeTwinOf writes
 * the picture uncompressed through MakeBitmap, with colours cut to what the encoding keeps.
 */
#include "tests/support/bmp_variant_fixture.h"

#include <algorithm>
#include <bit>

#include "base/byte_order.h"
#include "tests/support/bmp_fixture.h"

namespace orvalen::test {
namespace {

// The biSize of an OS/2 1.x header, whose width, height, planes and bit count are 16-bit fields.
constexpr std::uint32_t kOs2V1Size = 12;
constexpr std::uint32_t kSrgbSpace = 0x73524742;  // "sRGB", the colour space of V4 and V5 headers

// The masks of the encodings laid out by masks.
constexpr BmpMasks kMasks565{0xF800, 0x07E0, 0x001F, 0};
// Red sits in the top byte, green in the lowest and blue in the second highest, unlike the
// 0x0RRGGBB words of plain 32-bit rows.
constexpr BmpMasks kMasks32{0xFF000000, 0x000000FF, 0x00FF0000, 0};
// Alpha sits in the lowest byte with the colours above it, so the alpha mask carries real data.
constexpr BmpMasks kMasksAlpha32{0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};

void Append(std::vector<std::uint8_t>& out, std::initializer_list<unsigned> bytes) {
  for (const unsigned b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// Shifts each channel to its mask's lowest set bit and drops what spills past the mask; a zero
// mask drops the channel. Example with kMasks32 and 0x00123456: red 0x12 becomes 0x12000000, green
// stays 0x34, blue becomes 0x00560000, giving 0x12560034.
std::uint32_t Field(std::uint32_t color, const BmpMasks& masks) {
  const auto place = [&](std::uint32_t value, std::uint32_t mask) {
    return mask == 0 ? 0 : (value << std::countr_zero(mask)) & mask;
  };
  const std::uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
  // For 5-6-5 the channels are first cut to their top 5, 6 and 5 bits; the alpha byte is not
  // placed.
  if (masks == kMasks565) {
    return place(red >> 3, masks.red) | place(green >> 2, masks.green) |
           place(blue >> 3, masks.blue);
  }
  // Outside 5-6-5 each channel keeps 8 bits, and the colour's top byte goes to the alpha mask.
  return place(red, masks.red) | place(green, masks.green) | place(blue, masks.blue) |
         place(color >> 24, masks.alpha);
}

unsigned BitsOf(Encoding e) {
  switch (e) {
    case Encoding::Plain4:
    case Encoding::Rle4: return 4;
    case Encoding::Plain8:
    case Encoding::Rle8: return 8;
    case Encoding::Bitfields565: return 16;
    case Encoding::Bitfields32:
    case Encoding::AlphaBitfields32: return 32;
    // Plain24 and Rle24 fall to the default of 24 bits.
    default: return 24;
  }
}

bool IsRunLength(Encoding e) {
  return e == Encoding::Rle4 || e == Encoding::Rle8 || e == Encoding::Rle24;
}

// The picture's rows in the order the file stores them.
std::vector<std::vector<std::uint32_t>> StoredRows(const Picture& p, bool topDown) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (std::int32_t i = 0; i < p.height; ++i) {
    // Bottom-up files store the last picture row first.
    const std::int32_t y = topDown ? i : p.height - 1 - i;
    const auto first = p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width;
    rows.emplace_back(first, first + p.width);
  }
  return rows;
}

// Encodes one row's pixels; the end of line is the caller's.
void EncodeRow(const std::vector<std::uint32_t>& row, unsigned bits, bool deltas,
               std::vector<std::uint8_t>& out) {
  const std::size_t width = row.size();
  // The length of the run of equal values from x, at least 1 and at most 255, which is the largest
  // count one byte holds.
  const auto sameFrom = [&](std::size_t x) {
    std::size_t n = 1;
    while (x + n < width && n < 255 && row[x + n] == row[x]) ++n;
    return n;
  };
  // A run is a count followed by the value. At 4 bits the index fills both nibbles so every pixel
  // of the run receives it; at 24 bits the value is written blue, green, red.
  const auto putRun = [&](std::size_t count, std::uint32_t v) {
    if (bits == 24) {
      Append(out, {static_cast<unsigned>(count), v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF});
    } else {
      Append(out, {static_cast<unsigned>(count), bits == 4 ? (v << 4) | v : v});
    }
  };
  std::size_t x = 0;
  while (x < width) {
    // With deltas, index 0 is skipped rather than drawn.
    if (deltas && row[x] == 0) {
      std::size_t zeros = sameFrom(x);
      if (x + zeros == width) break;  // the end of line leaves the rest at index 0
      // Escape 0, 2 is a delta: the next two bytes move right by zeros columns and down by 0 rows.
      Append(out, {0, 2, static_cast<unsigned>(zeros), 0});
      x += zeros;
      continue;
    }
    const std::size_t same = sameFrom(x);
    // Runs of two or more, and a lone last pixel, go out as runs.
    if (same >= 2 || x + 1 == width) {
      putRun(same, row[x]);
      x += same;
      continue;
    }
    // A stretch of differing pixels, up to the next run or skipped pixel.
    std::size_t n = 1;
    while (x + n < width && n < 255 && sameFrom(x + n) < 2 && !(deltas && row[x + n] == 0)) ++n;
    // Absolute mode needs at least 3 pixels, so one or two differing pixels go out as runs of 1.
    if (n < 3) {
      for (std::size_t i = 0; i < n; ++i) putRun(1, row[x + i]);
    } else {
      // Absolute mode is escape 0, then the pixel count, then the pixels themselves.
      Append(out, {0, static_cast<unsigned>(n)});
      std::size_t bytes = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = row[x + i];
        if (bits == 24) {
          Append(out, {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF});
          bytes += 3;
        } else if (bits == 8) {
          Append(out, {v});
          ++bytes;
        } else if (i % 2 == 0) {
          // At 4 bits two pixels share a byte, high nibble first; with an odd count the last low
          // nibble is 0.
          Append(out, {(v << 4) | (i + 1 < n ? row[x + i + 1] : 0)});
          ++bytes;
        }
      }
      // Absolute data is padded to an even byte count. Example: 5 pixels at 8 bits take 5 bytes
      // and get a pad byte; 5 pixels at 4 bits take 3 bytes and get one too.
      if (bytes % 2 != 0) Append(out, {0});
    }
    x += n;
  }
}

constexpr std::int32_t kWidth = 13;  // odd, so that rows end inside a byte and are padded
constexpr std::int32_t kHeight = 7;

// Indices with runs, single pixels and stretches of index 0: blank rows first and last
// (an early end of bitmap whichever way the rows are stored) and in the middle (a delta
// down), and blank stretches inside rows (deltas across).
Picture IndexedPicture(std::uint32_t colors) {
  Picture p{kWidth, kHeight, {}, {}};
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const bool blank = y == 0 || y == 3 || y == kHeight - 1 || (x >= 4 && x < 7 && y != 2);
      const std::uint32_t v =
          x < 4 ? 1 + static_cast<std::uint32_t>(y) % 3 : static_cast<std::uint32_t>(x * 7 + y * 3);
      // Pixels that are not blank map into 1 to colors - 1, so index 0 appears only where the
      // picture is blank.
      p.pixels.push_back(blank ? 0 : 1 + v % (colors - 1));
    }
  }
  for (std::uint32_t i = 0; i < colors; ++i)
    p.palette.push_back((i * 0x9E3779u + 0x203040u) & 0xFFFFFF);
  return p;
}

// Colours 0xAARRGGBB with the same shape, and alpha that varies.
Picture ColorPicture() {
  Picture p = IndexedPicture(200);
  for (std::uint32_t& v : p.pixels)
    v = v == 0 ? 0 : ((v * 2654435761u) & 0x00FFFFFFu) | ((v * 37u & 0xFFu) << 24);
  p.palette.clear();
  return p;
}

bool Offered(std::uint32_t headerSize, Encoding e) {
  // Header sizes 12, 16 and 64 count as OS/2 headers here.
  const bool os2 = headerSize == 12 || headerSize == 16 || headerSize == 64;
  switch (e) {
    case Encoding::Plain4:
    case Encoding::Plain8:
    case Encoding::Plain24: return true;
    case Encoding::Rle4:
    case Encoding::Rle8:
      return headerSize != 12 && headerSize != 16;  // those have no compression field
    case Encoding::Rle24:
      return headerSize == 64 || headerSize == 40;  // OS/2, or 24 bits with code 4
    case Encoding::Bitfields565:
    case Encoding::Bitfields32: return !os2;
    case Encoding::AlphaBitfields32:
      return !os2 && headerSize != 52;  // a V2 header has no alpha mask
  }
  // Reached only for a value outside the listed encodings.
  return false;
}

}  // namespace

std::vector<std::uint8_t> MakeFile(const HeaderFields& f, std::span<const std::uint8_t> table,
                                   std::span<const std::uint8_t> pixels, std::uint32_t gap,
                                   bool offBitsZero) {
  // The buffer is at least 40 bytes, so the writes below stay in range for any size; the resize
  // after them trims it to f.size.
  std::vector<std::uint8_t> info(std::max<std::size_t>(f.size, 40), 0);
  StoreU32(&info[0], f.size);
  if (f.size == kOs2V1Size) {
    StoreU16(&info[4], static_cast<std::uint16_t>(f.width));
    StoreU16(&info[6], static_cast<std::uint16_t>(f.height));
    StoreU16(&info[8], f.planes);
    StoreU16(&info[10], f.bitCount);
  } else {
    StoreI32(&info[4], f.width);
    StoreI32(&info[8], f.height);
    StoreU16(&info[12], f.planes);
    StoreU16(&info[14], f.bitCount);
    StoreU32(&info[16], f.compression);
    // biSizeImage is the length of the pixel data as given.
    StoreU32(&info[20], static_cast<std::uint32_t>(pixels.size()));
    StoreI32(&info[24], 2835);  // 72 dots per inch
    StoreI32(&info[28], 2835);
    StoreU32(&info[32], f.clrUsed);
    // Mask fields are written only where the header has room for them: 52 bytes hold red, green
    // and blue, and 56 bytes add alpha.
    if (f.size == 52 || f.size == 56 || f.size >= 108) {  // Windows V2 and later
      StoreU32(&info[40], f.masks.red);
      StoreU32(&info[44], f.masks.green);
      StoreU32(&info[48], f.masks.blue);
    }
    if (f.size == 56 || f.size >= 108) StoreU32(&info[52], f.masks.alpha);
    if (f.size >= 108) StoreU32(&info[56], kSrgbSpace);
  }
  info.resize(f.size);  // an OS/2 2.x header may stop after any field

  std::vector<std::uint8_t> out;
  out.reserve(14 + info.size() + f.masksAfter + table.size() + gap + pixels.size());
  out.resize(14);  // the file header, filled in below
  out[0] = 'B';
  out[1] = 'M';
  out.insert(out.end(), info.begin(), info.end());
  const std::uint32_t masks[] = {f.masks.red, f.masks.green, f.masks.blue, f.masks.alpha};
  // masksAfter / 4 masks follow the header, red first: 12 bytes give three masks, and 16 bytes add
  // alpha.
  for (std::size_t i = 0; i < f.masksAfter / 4; ++i) {
    out.resize(out.size() + 4);
    StoreU32(&out[out.size() - 4], masks[i]);
  }
  out.insert(out.end(), table.begin(), table.end());
  out.resize(out.size() + gap, 0);
  // bfOffBits is the length reached so far, where the pixels begin, so it must be stored before
  // they are appended.
  StoreU32(&out[10], offBitsZero ? 0 : static_cast<std::uint32_t>(out.size()));
  out.insert(out.end(), pixels.begin(), pixels.end());
  // bfSize comes last, once the whole file has been assembled.
  StoreU32(&out[2], static_cast<std::uint32_t>(out.size()));
  return out;
}

std::vector<std::uint8_t> EncodeRunLength(const std::vector<std::vector<std::uint32_t>>& storedRows,
                                          unsigned bits, bool deltas) {
  const auto zero = [](const std::vector<std::uint32_t>& row) {
    return std::all_of(row.begin(), row.end(), [](std::uint32_t v) { return v == 0; });
  };
  std::vector<std::uint8_t> out;
  for (std::size_t r = 0; r < storedRows.size(); ++r) {
    // With deltas, once every remaining row is blank the loop stops and only the end-of-bitmap
    // code follows, leaving those rows at index 0.
    if (deltas &&
        std::all_of(storedRows.begin() + static_cast<std::ptrdiff_t>(r), storedRows.end(), zero))
      break;
    // The check above guarantees that a row which is not blank follows, so the counting loop stops
    // before the end of storedRows.
    if (deltas && zero(storedRows[r])) {
      // From the start of this row straight to the next row that is not blank.
      std::size_t blank = 1;
      while (zero(storedRows[r + blank])) ++blank;
      // A delta of 0 columns and blank rows down, taken from the start of the blank row.
      Append(out, {0, 2, 0, static_cast<unsigned>(blank)});
      // Skips the blank rows; the loop's ++r then lands on the next row that is not blank.
      r += blank - 1;
      continue;
    }
    EncodeRow(storedRows[r], bits, deltas, out);
    // Escape 0, 0 ends each encoded row.
    Append(out, {0, 0});
  }
  // Escape 0, 1 ends the bitmap.
  Append(out, {0, 1});
  return out;
}

// Joins the header size, the encoding's entry in kNames and any options that are set, all with
// hyphens.
std::string Variant::Name() const {
  static const char* const kNames[] = {"plain4",       "plain8",      "plain24",
                                       "rle4",         "rle8",        "rle24",
                                       "bitfields565", "bitfields32", "alphabitfields32"};
  return "h" + std::to_string(headerSize) + "-" + kNames[static_cast<int>(encoding)] +
         (topDown ? "-topdown" : "") + (deltas ? "-deltas" : "");
}

std::vector<std::uint8_t> MakeVariant(const Picture& p, const Variant& v) {
  HeaderFields f;
  f.size = v.headerSize;
  f.width = p.width;
  // Top-down variants store a negative height.
  f.height = v.topDown ? -p.height : p.height;
  f.bitCount = static_cast<std::uint16_t>(BitsOf(v.encoding));
  std::vector<std::uint8_t> table;
  if (f.bitCount <= 8) {
    // clrUsed gives the table length, since the palette may be shorter than 2^bits (12 entries at
    // 4 bits).
    f.clrUsed = static_cast<std::uint32_t>(p.palette.size());
    for (const std::uint32_t c : p.palette) {
      Append(table, {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF});
      if (v.headerSize != kOs2V1Size) Append(table, {0});  // RGBQUAD; OS/2 1.x has RGBTRIPLE
    }
  }
  std::vector<std::uint32_t> values = p.pixels;
  switch (v.encoding) {
    // Compression codes are 1 for 8-bit runs, 2 for 4-bit runs and 4 for 24-bit runs; 3 and 6 are
    // used for bitfields below.
    case Encoding::Rle8: f.compression = 1; break;
    case Encoding::Rle4: f.compression = 2; break;
    case Encoding::Rle24: f.compression = 4; break;
    case Encoding::Bitfields565:
    case Encoding::Bitfields32:
    case Encoding::AlphaBitfields32:
      f.masks = v.encoding == Encoding::Bitfields565  ? kMasks565
                : v.encoding == Encoding::Bitfields32 ? kMasks32
                                                      : kMasksAlpha32;
      // BI_ALPHABITFIELDS after a 40-byte header, else BI_BITFIELDS with the masks in the
      // header or after it.
      f.compression = v.encoding == Encoding::AlphaBitfields32 && v.headerSize == 40 ? 6 : 3;
      // After a 40-byte header the masks follow it: 12 bytes carry red, green and blue, and code 6
      // adds alpha for 16 bytes.
      if (v.headerSize == 40) f.masksAfter = f.compression == 6 ? 16 : 12;
      // Pixel values become mask fields here, before MakeRows stores them as 16- or 32-bit words.
      for (std::uint32_t& value : values) value = Field(value, f.masks);
      break;
    default: break;
  }
  std::vector<std::uint8_t> pixels;
  if (IsRunLength(v.encoding)) {
    // Run-length data is taken from the picture's own indices or colours, in stored row order.
    pixels = EncodeRunLength(StoredRows(p, v.topDown), f.bitCount, v.deltas);
  } else {
    // MakeRows orders the rows itself from the signed height.
    pixels = MakeRows(p.width, f.height, f.bitCount, values);
  }
  return MakeFile(f, table, pixels);
}

std::vector<std::uint8_t> MakeTwinOf(const Picture& p, const Variant& v) {
  const unsigned bits = BitsOf(v.encoding);
  std::vector<std::uint32_t> pixels = p.pixels;
  std::uint16_t twinBits = static_cast<std::uint16_t>(bits);
  if (bits >= 16) {
    // The twin is uncompressed: 24 bits for the colour encodings, 32 bits for the alpha one so
    // that alpha is kept.
    twinBits = v.encoding == Encoding::AlphaBitfields32 ? 32 : 24;
    // 0xF8FCF8 keeps the top 5, 6 and 5 bits of red, green and blue, as the 5-6-5 fields do;
    // 24-bit twins drop the alpha byte.
    const std::uint32_t kept = v.encoding == Encoding::Bitfields565 ? 0xF8FCF8
                               : twinBits == 32                     ? 0xFFFFFFFF
                                                                    : 0xFFFFFF;
    for (std::uint32_t& c : pixels) c &= kept;
  }
  // Palettized twins keep the variant's bit depth and palette.
  return MakeBitmap(p.width, v.topDown ? -p.height : p.height, twinBits, pixels,
                    bits <= 8 ? p.palette : std::vector<std::uint32_t>{});
}

std::vector<Variant> AllVariants() {
  std::vector<Variant> variants;
  for (const std::uint32_t size : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    // Every encoding up to AlphaBitfields32 is tried against each size; Offered drops those that
    // the header cannot carry.
    for (int e = 0; e <= static_cast<int>(Encoding::AlphaBitfields32); ++e) {
      const auto encoding = static_cast<Encoding>(e);
      if (!Offered(size, encoding)) continue;
      const bool runLength =
          encoding == Encoding::Rle4 || encoding == Encoding::Rle8 || encoding == Encoding::Rle24;
      for (const bool topDown : {false, true}) {
        if (topDown && size == 12) continue;  // an OS/2 1.x height has no sign
        if (topDown && runLength) continue;   // refused: run-length data is stored bottom-up
        for (const bool deltas : {false, true}) {
          // Deltas exist only for run-length data.
          if (deltas && !runLength) continue;
          variants.push_back({size, encoding, topDown, deltas});
        }
      }
    }
  }
  return variants;
}

Picture VariantPicture(Encoding e) {
  switch (e) {
    case Encoding::Plain4:
    // The 4-bit encodings get 12 colours, which fit in a 4-bit index; the 8-bit encodings get 200.
    case Encoding::Rle4: return IndexedPicture(12);
    case Encoding::Plain8:
    case Encoding::Rle8: return IndexedPicture(200);
    // All colour encodings share ColorPicture.
    default: return ColorPicture();
  }
}

}  // namespace orvalen::test
