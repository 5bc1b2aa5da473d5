// Fuzz target: the colour census on bitmap bytes, with the 256-entry table of an 8-bit
// icon image and with a table of 4 entries, which fills at once. Beyond crashes and
// sanitizer reports it checks the census's promises: the result is a count within the
// table or one of its codes, entries 0 and 1 are never written, and no entry beyond the
// count is touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/color_census.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

constexpr const char* kBitmapPath = "input.bmp";
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

void Census(orvalen::FileSystem& files, std::size_t tableSize) {
  using orvalen::fuzz::Require;
  std::vector<std::uint32_t> table(tableSize, kUntouched);
  table[0] = 0x00000000u;
  table[1] = 0x00010101u;
  const orvalen::CensusResult result =
      orvalen::CColorCensus::CollectColors(files, kBitmapPath, table);
  Require(result ? *result >= 2 && *result <= tableSize
                 : result.error() != orvalen::CensusError::CannotOpen,
          "the census opens the file and returns a count within the table or one of its codes");
  Require(table[0] == 0x00000000u && table[1] == 0x00010101u, "entries 0 and 1 stay the caller's");
  if (result) {
    for (std::size_t i = *result; i < tableSize; ++i) {
      Require(table[i] == kUntouched, "no entry beyond the count is written");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvalen::test::MemoryFileSystem files;
  files.AddFile(kBitmapPath, std::span(data, size));
  Census(files, 256);
  Census(files, 4);
  return 0;
}
