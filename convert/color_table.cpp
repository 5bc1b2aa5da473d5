#include "convert/color_table.h"

#include <algorithm>
#include <array>
#include <new>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "convert/icon_builder.h"
#include "raster/palette.h"

namespace orvalen {
namespace {

constexpr std::size_t kTableEntries = 256;
// Entries 0 and 1 of every 8-bit table: black, and RGB(1, 1, 1) for the opaque black
// pixels of a masked image. The census leaves them to us.
constexpr std::size_t kReservedEntries = 2;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kNearBlack = 0x00010101;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The colour table that the source's header announces, as far as its block holds it.
std::span<const std::uint8_t> SourceTable(const PackedDib& source) {
  const std::size_t held = (source.Size() - kInfoHeaderSize) / 4 * 4;
  return std::span(source.ColorTable(),
                   std::min<std::size_t>(ColorTableBytes(source.Header()), held));
}

// Copies up to `count` whole entries of `from` to `to`; the entries `from` lacks stay as
// they are (zero in a fresh scratch block).
void CopyEntries(std::span<const std::uint8_t> from, std::size_t count, std::uint8_t* to) {
  std::copy_n(from.begin(), std::min(from.size(), 4 * count), to);
}

void StoreEntry(std::uint8_t* table, std::size_t index, std::uint32_t color) {
  StoreU32(table + 4 * index, color);
}

}  // namespace

void WriteColorTable(std::uint8_t* scratchBlock, const PackedDib& source, FileSystem& files,
                     const std::string& bitmapPath) {
  const std::uint16_t targetBits = ReadInfoHeader(scratchBlock).biBitCount;
  const std::uint16_t sourceBits = source.Header().biBitCount;
  std::uint8_t* table = scratchBlock + kInfoHeaderSize;
  switch (targetBits) {
    case 1:
      StoreEntry(table, 0, kBlack);
      StoreEntry(table, 1, kWhite);
      break;
    case 4:
      if (sourceBits == 4) {
        CopyEntries(SourceTable(source), 16, table);
      } else {
        const auto& stock = StockPaletteColors();
        for (std::size_t i = 0; i < stock.size(); ++i) StoreEntry(table, i, stock[i]);
      }
      break;
    case 8:
      if (sourceBits == 8) {
        CopyEntries(SourceTable(source), kTableEntries - kReservedEntries,
                    table + 4 * kReservedEntries);
      } else {
        // The bitmap's own colours in the order the census meets them. It compares each
        // colour with the reserved entries too, so black and RGB(1, 1, 1) are not listed
        // again. A census that stops early leaves the colours listed until then.
        std::array<std::uint32_t, kTableEntries> colors{kBlack, kNearBlack};
        // The table is all we take from the census, so it may stop once the table is full;
        // whatever stopped it, running out of memory included, the table holds what it
        // listed.
        try {
          (void)CColorCensus::CollectColors(files, bitmapPath, colors, CensusScan::UntilFull);
        } catch (const std::bad_alloc&) {
        }
        for (std::size_t i = kReservedEntries; i < colors.size(); ++i)
          StoreEntry(table, i, colors[i]);
      }
      StoreEntry(table, 0, kBlack);
      StoreEntry(table, 1, kNearBlack);
      break;
    default: break;  // 16, 24 and 32 bits have no table
  }
}

void CIconBuilder::BuildColorTable(std::uint8_t* scratchBlock, const PackedDib& source) {
  WriteColorTable(scratchBlock, source, m_files, m_sourcePath);
}

}  // namespace orvalen
