// The colour census: the distinct colours of a bitmap file in the order in which its
// stored rows show them, for the colour table of an 8-bit icon image made from a bitmap
// of another depth.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/expected.h"
#include "base/file_system.h"

namespace orvalen {

// How far CollectColors scans: the whole bitmap, as its result codes tell; or only until
// the table is full, for a caller that wants the table alone (once the table is full the
// rest of the scan cannot change it, only the result code).
enum class CensusScan { Whole, UntilFull };

// Why a census stopped before it had listed every colour.
enum class CensusError {
  CannotOpen,  // the file cannot be opened
  TableFull,   // one more new colour met while the table was full
  Unreadable,  // the headers or the pixel rows are cut short, or the rows cannot hold their
               // pixels, or the bitmap is not one we read
};

// The number of table entries in use (2 or more), or why the census stopped. An
// allocation that fails is left to the caller as std::bad_alloc.
using CensusResult = Expected<std::uint16_t, CensusError>;

// Table entries are 32-bit values in RGBQUAD byte order (blue in the low byte, the fourth
// byte on top). Two colours are the same when blue, green and red are equal; an entry
// keeps the whole value of the first pixel that showed its colour. Entries 0 and 1 belong
// to the caller and are never written, but the colours they hold count as listed. The
// table's size is the limit: colours go to entries 2, 3, ... until it is full.
//
// The "header block" is the 40-byte info header followed by the file's colour table. Rows
// are taken `biSizeImage / |biHeight|` bytes apart; when that is smaller than the row
// stride (a biSizeImage of 0 among others) the row stride is used.
class CColorCensus {
 public:
  virtual ~CColorCensus() = default;

  // Reads the bitmap file at `path` and lists its colours: the stored rows in file order
  // (bottom row of the picture first for the usual bottom-up file), each left to right.
  // A bitmap that the reader reads as its twin (format/twin_reader.h) is listed as that
  // plain twin would be, so that both give the same 8-bit icon.
  // When it stops early the entries written until then stay. With CensusScan::UntilFull it
  // returns the count as soon as the table is full.
  static CensusResult CollectColors(FileSystem& files, const std::string& path,
                                    std::span<std::uint32_t> table,
                                    CensusScan scan = CensusScan::Whole);

  // Scans `rowCount` stored rows of `rows` (row 0 first) and lists their new colours;
  // rows that `rows` does not hold are not scanned. `counter` is the number of entries in
  // use, read and updated. Gives TableFull, Unreadable for a header block shorter than 40
  // bytes, or else the updated counter.
  static CensusResult ScanRows(std::span<const std::uint8_t> headerBlock,
                               std::span<const std::uint8_t> rows, std::uint32_t rowCount,
                               std::span<std::uint32_t> table, std::uint16_t& counter);

  // The colour of one pixel in RGBQUAD byte order: a palettized pixel gives its table
  // entry whole (0 for an index beyond the table), a 16-bit pixel its five-bit channels
  // times 8, 24- and 32-bit pixels their blue, green and red with a fourth byte of 0. Any
  // other depth, and a pixel that `rows` does not hold, gives 0.
  static std::uint32_t PixelColor(std::span<const std::uint8_t> headerBlock, std::uint32_t row,
                                  std::int32_t column, std::span<const std::uint8_t> rows);
};

}  // namespace orvalen
