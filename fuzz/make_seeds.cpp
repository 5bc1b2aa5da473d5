// Writes the seed bitmaps of the fuzz targets into the folder given as argument: the
// shapes the unit tests build with the bitmap fixture, one per depth and per layout the
// reader treats apart (top-down rows, bfOffBits 0, biSizeImage 0, a short colour table,
// a gap before the rows, the sizes the job proposes for).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bmp_fixture.h"

namespace {

using orvalen::test::BmpSpec;

std::vector<std::uint32_t> Pixels(int width, int height, std::uint16_t bits) {
  const std::uint32_t mask = bits >= 24 ? 0xFFFFFFu : bits == 16 ? 0x7FFFu : (1u << bits) - 1;
  std::vector<std::uint32_t> px;
  for (int i = 0; i < width * height; ++i)
    px.push_back((static_cast<std::uint32_t>(i) * 2654435761u >> 7) & mask);
  return px;
}

std::vector<std::uint32_t> Palette(std::uint16_t bits) {
  std::vector<std::uint32_t> colors;
  if (bits <= 8) {
    for (std::uint32_t i = 0; i < (1u << bits); ++i) colors.push_back(i * 0x010305u & 0xFFFFFFu);
  }
  return colors;
}

BmpSpec Spec(int width, int height, std::uint16_t bits) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bitCount = bits;
  s.table = orvalen::test::MakeTable(Palette(bits));
  s.rows = orvalen::test::MakeRows(width, height, bits,
                                   Pixels(width, height < 0 ? -height : height, bits));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  int written = 0;
  const auto save = [&](const std::string& name, const BmpSpec& spec) {
    orvalen::test::WriteFile(folder + "/" + name + ".bmp", orvalen::test::MakeBmp(spec));
    ++written;
  };
  for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    const std::string depth = std::to_string(bits);
    save("plain-" + depth, Spec(5, 3, bits));
    save("topdown-" + depth, Spec(7, -4, bits));
    BmpSpec s = Spec(16, 16, bits);
    s.offBitsZero = true;
    save("offbits0-" + depth, s);
    s = Spec(33, 2, bits);
    s.sizeImageZero = true;
    s.gapBeforeRows = 6;
    save("gap-" + depth, s);
  }
  BmpSpec shortTable = Spec(4, 4, 8);
  shortTable.clrUsed = 3;
  shortTable.table.resize(12);
  save("clrused3-8", shortTable);
  save("size32-24", Spec(32, 32, 24));
  std::printf("%d seeds in %s\n", written, folder.c_str());
  return 0;
}
