/*
 * Turns the inflated, still filtered rows of a PNG into 8-bit RGBA. Unfilter restores one row in
 * place against the unfiltered row above it; ExpandRow then picks a widening routine by colour
 * type and writes 4 bytes per pixel. The helpers read samples packed at 1, 2 or 4 bits, single
 * bytes, or big-endian 16-bit pairs, and use the palette and colour key of the PngStructure, so
 * that structure must already hold what PLTE and tRNS gave. A row has to be unfiltered before it
 * is expanded, because the filters work on the raw bytes.
 */
#include "format/png_rows.h"

#include <algorithm>

#include "base/big_endian.h"

namespace orvalen {
namespace {

// Sample i of a row of samples of `depth` (1, 2 or 4) bits, leftmost in the high bits.
std::uint32_t PackedSample(const std::uint8_t* row, std::size_t i, unsigned depth) {
  // Example: depth 2 and i = 5 give bit 10, so byte 1, shift 8 - 2 - 2 = 4 and mask 3, which picks
  // the third pair of bits from the left.
  const std::size_t bit = i * depth;
  const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A 16-bit sample rounded to 8 bits: the nearest of v * 255 / 65535, exactly (for every
// v this equals that quotient rounded half up), so 0x00FF gives 1, not the 0 of its high
// byte.
std::uint8_t Round16(std::uint32_t sample) {
  // The sample is at most 65535, so sample * 255 + 32895 stays within 32 bits. At the top of the
  // range, 65535 gives 16744320 >> 16 = 255.
  return static_cast<std::uint8_t>((sample * 255 + 32895) >> 16);
}
std::uint8_t Round16(const std::uint8_t* bigEndian) { return Round16(LoadU16Be(bigEndian)); }

// Samples of `depth` bits (1 to 16) scaled to 8 bits.
std::uint8_t Widen(std::uint32_t sample, unsigned depth) {
  if (depth == 16) return Round16(sample);
  // 255 is a multiple of every 2^depth - 1 used here (1, 3, 15 and 255), so the division is exact.
  // Depth 2 maps 1 to 85, depth 4 maps 7 to 119, and depth 8 leaves the value as it is.
  return static_cast<std::uint8_t>(sample * 255 / ((1u << depth) - 1));
}

void ExpandGray(const PngStructure& png, const std::uint8_t* row, std::uint32_t columns,
                std::uint8_t* out) {
  const unsigned depth = png.header.bitDepth;
  for (std::uint32_t x = 0; x < columns; ++x, out += 4) {
    const std::uint32_t v = depth == 16  ? LoadU16Be(row + 2 * x)
                            : depth == 8 ? row[x]
                                         : PackedSample(row, x, depth);
    out[0] = out[1] = out[2] = Widen(v, depth);
    // The key is compared with the raw sample at the file's depth, before widening. A 16-bit key
    // therefore matches only its own value, not every value that rounds to the same byte.
    out[3] = png.colorKey && (*png.colorKey)[0] == v ? 0 : 255;
  }
}

void ExpandPalette(const PngStructure& png, const std::uint8_t* row, std::uint32_t columns,
                   std::uint8_t* out) {
  static constexpr std::array<std::uint8_t, 4> kOpaqueBlack = {0, 0, 0, 255};
  const unsigned depth = png.header.bitDepth;
  for (std::uint32_t x = 0; x < columns; ++x, out += 4) {
    const std::uint32_t index = depth == 8 ? row[x] : PackedSample(row, x, depth);
    // ReadPalette accepts fewer entries than the bit depth can address, so an index can
    // legitimately run past the palette.
    const auto& entry = index < png.palette.size() ? png.palette[index] : kOpaqueBlack;
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
    out[3] = entry[3];
  }
}

void ExpandRgb(const PngStructure& png, const std::uint8_t* row, std::uint32_t columns,
               std::uint8_t* out) {
  if (png.header.bitDepth == 8) {
    for (std::uint32_t x = 0; x < columns; ++x, out += 4, row += 3) {
      out[0] = row[0];
      out[1] = row[1];
      out[2] = row[2];
      // Each 8-bit sample is compared with its 16-bit key component, so a key above 255 never
      // matches.
      out[3] = png.colorKey && (*png.colorKey)[0] == row[0] && (*png.colorKey)[1] == row[1] &&
                       (*png.colorKey)[2] == row[2]
                   ? 0
                   : 255;
    }
    return;
  }
  for (std::uint32_t x = 0; x < columns; ++x, out += 4, row += 6) {
    // The key components are held as an array of uint16_t, so the three samples can be compared
    // with the key in one array comparison.
    const std::array<std::uint16_t, 3> v = {LoadU16Be(row), LoadU16Be(row + 2), LoadU16Be(row + 4)};
    out[0] = Round16(v[0]);
    out[1] = Round16(v[1]);
    out[2] = Round16(v[2]);
    out[3] = png.colorKey && *png.colorKey == v ? 0 : 255;
  }
}

// Grey with alpha (2 channels) and RGBA (4), 8 bits a sample.
void ExpandWithAlpha8(const PngStructure& png, const std::uint8_t* row, std::uint32_t columns,
                      std::uint8_t* out) {
  if (png.header.colorType == kPngGrayAlpha) {
    for (std::uint32_t x = 0; x < columns; ++x, out += 4, row += 2) {
      out[0] = out[1] = out[2] = row[0];
      out[3] = row[1];
    }
    return;
  }
  // 8-bit RGBA is already in the output layout, so the row is copied as it is.
  std::copy_n(row, std::size_t{columns} * 4, out);
}

// Grey with alpha (2 channels) and RGBA (4), 16 bits a sample, each rounded to 8.
void ExpandWithAlpha16(const PngStructure& png, const std::uint8_t* row, std::uint32_t columns,
                       std::uint8_t* out) {
  if (png.header.colorType == kPngGrayAlpha) {
    for (std::uint32_t x = 0; x < columns; ++x, out += 4, row += 4) {
      out[0] = out[1] = out[2] = Round16(row);
      out[3] = Round16(row + 2);
    }
    return;
  }
  // Here i counts samples, four per pixel, and each sample is 2 bytes wide.
  for (std::size_t i = 0; i < std::size_t{columns} * 4; ++i) out[i] = Round16(row + 2 * i);
}

}  // namespace

bool Unfilter(std::uint8_t filterType, std::span<std::uint8_t> row,
              std::span<const std::uint8_t> previous, std::size_t pixelBytes) {
  std::uint8_t* r = row.data();
  const std::uint8_t* p = previous.data();
  const std::size_t n = row.size();
  // Example: 8-bit RGB has pixelBytes 3, so bytes 0 to 2 have no left neighbour and are treated as
  // if it were 0.
  const std::size_t lead = pixelBytes < n ? pixelBytes : n;  // bytes with no pixel to their left
  switch (filterType) {
    case kFilterNone: return true;
    case kFilterSub:
      // Bytes before pixelBytes are left unchanged, because their left neighbour counts as 0.
      for (std::size_t i = pixelBytes; i < n; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + r[i - pixelBytes]);
      return true;
    case kFilterUp:
      for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
      return true;
    case kFilterAverage:
      for (std::size_t i = 0; i < lead; ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i] / 2);
      for (std::size_t i = lead; i < n; ++i) {
        // The sum is taken as int, so it cannot wrap before it is halved: a left of 200 and an
        // above of 100 give 150, not (300 mod 256) / 2.
        r[i] = static_cast<std::uint8_t>(r[i] + (r[i - pixelBytes] + p[i]) / 2);
      }
      return true;
    case kFilterPaeth:
      // With left and above-left both 0, PaethPredictor always yields the byte above, so these
      // lead bytes add p[i] directly.
      for (std::size_t i = 0; i < lead; ++i) r[i] = static_cast<std::uint8_t>(r[i] + p[i]);
      for (std::size_t i = lead; i < n; ++i) {
        r[i] = static_cast<std::uint8_t>(
            r[i] + PaethPredictor(r[i - pixelBytes], p[i], p[i - pixelBytes]));
      }
      return true;
    // Any filter byte above 4 is reported to the caller.
    default: return false;
  }
}

void ExpandRow(const PngStructure& png, std::span<const std::uint8_t> row, std::uint32_t columns,
               std::uint8_t* rgba) {
  switch (png.header.colorType) {
    case kPngGray: ExpandGray(png, row.data(), columns, rgba); break;
    case kPngPalette: ExpandPalette(png, row.data(), columns, rgba); break;
    case kPngRgb: ExpandRgb(png, row.data(), columns, rgba); break;
    // Only grey with alpha and RGBA get here, since ParseHeader admits no other colour types.
    default:
      if (png.header.bitDepth == 16)
        ExpandWithAlpha16(png, row.data(), columns, rgba);
      else
        ExpandWithAlpha8(png, row.data(), columns, rgba);
      break;
  }
}

}  // namespace orvalen
