// Every file of the BMP suite through the header parser and the decoders, each pixel
// compared with what ImageMagick or Pillow decode of the same file (the top `bits` bits of
// a channel narrower than 8 bits, within one level for a wider one). Where the two peers
// disagree, the table says which one the suite's own description backs. Files that
// neither peer reads are compared with a suite file that the suite says shows the same
// picture, or, for 2-bit pixels, with Pillow's own 2-bit unpacker. Every refusal is
// expected with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/unit/run_cli.h"
#include "tests/unit/twin_decode.h"

namespace orvalen::test {
namespace {

enum class Oracle {
  ImageMagick,
  Pillow,
  Sibling,               // ImageMagick's decode of `sibling`, a file of the same picture
  PillowTwoBit,          // Pillow's own unpacker of 2-bit rows, which its BMP reader does not use
  ImageMagickInPalette,  // ImageMagick's where the index is in the palette, else black
  NoPeer,                // decoded; the peers each show something else
};

struct Expectation {
  std::string_view file;
  std::optional<BmpError> refusal = std::nullopt;
  Oracle oracle = Oracle::ImageMagick;
  std::string_view sibling = {};
  std::string_view why = {};
  int slack = 0;  // steps at the file's own precision by which the peer may miss a narrow channel
};

Expectation Decoded(std::string_view file, Oracle oracle = Oracle::ImageMagick,
                    std::string_view why = {}, int slack = 0) {
  return Expectation{file, std::nullopt, oracle, {}, why, slack};
}
Expectation AsSibling(std::string_view file, std::string_view sibling, std::string_view why) {
  return Expectation{file, std::nullopt, Oracle::Sibling, sibling, why};
}
Expectation Refused(std::string_view file, BmpError reason) { return Expectation{file, reason}; }

constexpr std::string_view kNarrow =
    "both peers stretch 5 and 6 bits to 255; we shift them up as a plain 16-bit pixel reads, "
    "and the top bits agree";
constexpr std::string_view kSkipped =
    "skipped pixels take palette index 0, as ImageMagick shows them and the suite allows; Pillow "
    "9.4 mishandles the deltas";
constexpr std::string_view kShort =
    "ImageMagick 6.9 widens the 6- and 7-bit channels of 32-bit pixels to 16 bits without "
    "repeating their bits, so its values end a step short (253 for a full 7-bit red); the "
    "top bits agree within that step";
constexpr std::string_view kTwoBits = "neither peer reads 2-bit bitmaps";
constexpr std::string_view kOs2V2 =
    "ImageMagick misreads 64-byte OS/2 headers; Pillow shows pal8.png, as the suite says";
constexpr std::string_view kBadRle =
    "runs past the end of a row are cut there; ImageMagick and Pillow each show something else";

const Expectation kExpectations[] = {
    Decoded("good/pal1.bmp"),
    Decoded("good/pal1bg.bmp"),
    Decoded("good/pal1wb.bmp"),
    Decoded("good/pal4.bmp"),
    Decoded("good/pal4gs.bmp"),
    Decoded("good/pal4rle.bmp", Oracle::ImageMagick,
            "Pillow 9.4 misreads its RLE4 runs; ImageMagick shows pal4.png"),
    Decoded("good/pal8-0.bmp"),
    Decoded("good/pal8.bmp"),
    Decoded("good/pal8gs.bmp"),
    Decoded("good/pal8nonsquare.bmp"),
    Decoded("good/pal8os2.bmp"),
    Decoded("good/pal8rle.bmp"),
    Decoded("good/pal8topdown.bmp"),
    Decoded("good/pal8v4.bmp"),
    Decoded("good/pal8v5.bmp"),
    Decoded("good/pal8w124.bmp"),
    Decoded("good/pal8w125.bmp"),
    Decoded("good/pal8w126.bmp"),
    Decoded("good/rgb16-565.bmp", Oracle::ImageMagick, kNarrow),
    Decoded("good/rgb16-565pal.bmp", Oracle::ImageMagick, kNarrow),
    Decoded("good/rgb16.bmp", Oracle::ImageMagick, kNarrow),
    Decoded("good/rgb16bfdef.bmp", Oracle::ImageMagick, kNarrow),
    Decoded("good/rgb24.bmp"),
    Decoded("good/rgb24pal.bmp"),
    Decoded("good/rgb32.bmp"),
    Decoded("good/rgb32bf.bmp", Oracle::ImageMagick, "Pillow refuses the unusual mask order"),
    Decoded("good/rgb32bfdef.bmp"),

    Refused("questionable/pal1huffmsb.bmp", BmpError::UnsupportedCompression),
    Decoded("questionable/pal1p1.bmp"),
    Decoded("questionable/pal2.bmp", Oracle::PillowTwoBit, kTwoBits),
    Decoded("questionable/pal2color.bmp", Oracle::PillowTwoBit, kTwoBits),
    Decoded("questionable/pal4rlecut.bmp", Oracle::ImageMagick, kSkipped),
    Decoded("questionable/pal4rletrns.bmp", Oracle::ImageMagick, kSkipped),
    Decoded("questionable/pal8offs.bmp"),
    Refused("questionable/pal8os2-hs.bmp", BmpError::NotBitmap),  // a hotspot in bfReserved
    Decoded("questionable/pal8os2-sz.bmp"),
    Decoded("questionable/pal8os2sp.bmp"),
    Decoded("questionable/pal8os2v2-16.bmp", Oracle::ImageMagick, "Pillow refuses 16-byte headers"),
    Decoded("questionable/pal8os2v2-40sz.bmp"),
    Decoded("questionable/pal8os2v2-sz.bmp", Oracle::Pillow, kOs2V2),
    Decoded("questionable/pal8os2v2.bmp", Oracle::Pillow, kOs2V2),
    AsSibling("questionable/pal8oversizepal.bmp", "good/pal8.bmp",
              "both peers refuse 300 palette entries; the suite shows pal8.png"),
    Decoded("questionable/pal8rlecut.bmp", Oracle::ImageMagick, kSkipped),
    Decoded("questionable/pal8rletrns.bmp", Oracle::ImageMagick, kSkipped),
    Decoded("questionable/rgb16-231.bmp"),
    Decoded("questionable/rgb16-3103.bmp"),
    Decoded("questionable/rgb16faketrns.bmp", Oracle::ImageMagick, kNarrow),
    Refused("questionable/rgb24jpeg.bmp", BmpError::UnsupportedCompression),
    Decoded("questionable/rgb24largepal.bmp"),
    Decoded("questionable/rgb24lprof.bmp"),
    Refused("questionable/rgb24png.bmp", BmpError::UnsupportedCompression),
    AsSibling("questionable/rgb24rle24.bmp", "good/pal8.bmp",
              "neither peer reads OS/2 RLE24; the file holds pal8's picture in 24 bits"),
    Decoded("questionable/rgb32-111110.bmp"),
    Decoded("questionable/rgb32-7187.bmp", Oracle::ImageMagick, kShort, 1),
    Decoded("questionable/rgb32-xbgr.bmp"),
    Decoded("questionable/rgb32fakealpha.bmp", Oracle::ImageMagick,
            "fourth bytes that are not all 0 are alpha, as ImageMagick reads them; Pillow "
            "ignores them, and the suite allows both"),
    Decoded("questionable/rgb32h52.bmp"),
    Decoded("questionable/rgba16-1924.bmp"),
    Decoded("questionable/rgba16-4444.bmp"),
    Decoded("questionable/rgba16-5551.bmp", Oracle::ImageMagick, "Pillow drops the 1-bit alpha"),
    Decoded("questionable/rgba32-1.bmp"),
    Decoded("questionable/rgba32-1010102.bmp"),
    Decoded("questionable/rgba32-2.bmp"),
    Decoded("questionable/rgba32-61754.bmp", Oracle::ImageMagick, kShort, 1),
    Decoded("questionable/rgba32-81284.bmp"),
    AsSibling("questionable/rgba32abf.bmp", "questionable/rgba32-1.bmp",
              "ImageMagick 6.9 does not know BI_ALPHABITFIELDS; the suite shows rgba32.png"),
    Decoded("questionable/rgba32h56.bmp"),
    AsSibling("questionable/rgba64.bmp", "questionable/rgba32-1.bmp",
              "neither peer reads 64-bit pixels; the suite's picture is rgba32's, here from "
              "linear light"),

    Refused("bad/badbitcount.bmp", BmpError::UnsupportedDepth),
    Decoded("bad/badbitssize.bmp"),
    Decoded("bad/baddens1.bmp"),
    Decoded("bad/baddens2.bmp"),
    Decoded("bad/badfilesize.bmp", Oracle::Pillow,
            "ImageMagick trusts the file-size field and refuses; nothing here reads it"),
    Refused("bad/badheadersize.bmp", BmpError::UnknownHeaderSize),
    AsSibling("bad/badpalettesize.bmp", "good/pal8.bmp",
              "both peers refuse the absurd palette size; the entries before the pixels are "
              "taken"),
    Refused("bad/badplanes.bmp", BmpError::BadDimensions),
    Decoded("bad/badrle.bmp", Oracle::NoPeer, kBadRle),
    Decoded("bad/badrle4.bmp", Oracle::NoPeer, kBadRle),
    Decoded("bad/badrle4bis.bmp", Oracle::NoPeer, kBadRle),
    Decoded("bad/badrle4ter.bmp", Oracle::NoPeer, kBadRle),
    Decoded("bad/badrlebis.bmp", Oracle::NoPeer, kBadRle),
    Decoded("bad/badrleter.bmp", Oracle::NoPeer, kBadRle),
    Refused("bad/badwidth.bmp", BmpError::BadDimensions),
    Decoded("bad/pal8badindex.bmp", Oracle::ImageMagickInPalette,
            "indices past the palette show black; ImageMagick shows palette colour 0 there, "
            "Pillow whatever follows the table"),
    Refused("bad/reallybig.bmp", BmpError::TruncatedPixels),
    Decoded("bad/rgb16-880.bmp"),
    Refused("bad/rletopdown.bmp", BmpError::UnsupportedCompression),
    Refused("bad/shortfile.bmp", BmpError::TruncatedPixels),
};

// A Python that has Pillow, or empty.
std::string PillowPython() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (CommandOutput(std::string(python) + " -c 'import PIL; print(1)' 2>/dev/null") == "1\n") {
      return python;
    }
  }
  return "";
}

// 2-bit rows unpacked by Pillow's raw decoder, with the palette after a 40-byte header.
constexpr const char* kPillowTwoBit =
    "import struct, sys\n"
    "from PIL import Image\n"
    "d = open(sys.argv[1], 'rb').read()\n"
    "off, size = struct.unpack_from('<II', d, 10)\n"
    "w, h = struct.unpack_from('<ii', d, 18)\n"
    "colors = struct.unpack_from('<I', d, 46)[0] or 4\n"
    "table = d[14 + size:14 + size + 4 * colors]\n"
    "stride = (2 * w + 31) // 32 * 4\n"
    "im = Image.frombuffer('P', (w, abs(h)), d[off:off + stride * abs(h)], 'raw', 'P;2', stride, "
    "-1 if h > 0 else 1)\n"
    "im.putpalette(b''.join(bytes((table[i + 2], table[i + 1], table[i])) for i in range(0, "
    "len(table), 4)))\n"
    "sys.stdout.buffer.write(im.convert('RGBA').tobytes())\n";

// What the peer decodes of `path`: RGBA bytes, top row first; empty when it cannot.
std::vector<std::uint8_t> PeerDecode(Oracle oracle, const std::filesystem::path& path,
                                     const std::string& python) {
  const std::string quoted = "'" + path.string() + "'";
  switch (oracle) {
    case Oracle::ImageMagick:
    case Oracle::Sibling:
    case Oracle::ImageMagickInPalette:
      return CommandBytes("convert " + quoted + " -depth 8 rgba:- 2>/dev/null");
    case Oracle::Pillow:
      return CommandBytes(
          python +
          " -c 'import sys; from PIL import Image; "
          "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGBA\").tobytes())' " +
          quoted + " 2>/dev/null");
    case Oracle::PillowTwoBit:
      return CommandBytes(python + " -c \"" + kPillowTwoBit + "\" " + quoted + " 2>/dev/null");
    case Oracle::NoPeer: break;
  }
  return {};
}

// The bits of each channel (red, green, blue, alpha) that the file stores.
std::array<int, 4> ChannelBits(const BmpHeader& h) {
  if (h.compression == BmpCompression::Bitfields ||
      h.compression == BmpCompression::AlphaBitfields) {
    return {std::popcount(h.masks.red), std::popcount(h.masks.green), std::popcount(h.masks.blue),
            std::popcount(h.masks.alpha)};
  }
  if (h.bitCount == 16) return {5, 5, 5, 0};
  if (h.bitCount == 64) return {16, 16, 16, 16};
  return {8, 8, 8, h.bitCount == 32 ? 8 : 0};
}

// Whether a channel decoded as `ours` agrees with the peer's `theirs`: in the top `bits`
// bits (within `slack` steps of them) when the file has fewer than 8, within one level
// when it has more.
bool Agrees(int ours, int theirs, int bits, int slack) {
  if (bits > 0 && bits < 8) return std::abs((ours >> (8 - bits)) - (theirs >> (8 - bits))) <= slack;
  if (bits > 8) return std::abs(ours - theirs) <= 1;
  return ours == theirs;
}

// Pixel (x, y) of RGBA bytes `width` pixels wide, top row first, as 0xAARRGGBB.
std::uint32_t RgbaAt(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
                     std::uint32_t y) {
  const std::uint8_t* p = &rgba[4 * (std::size_t{y} * width + x)];
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// What is compared: the top-left `width` x `height` pixels, `ours` giving ours as
// 0xAARRGGBB, and the peer's RGBA bytes, `peerWidth` pixels wide; alpha only when
// `withAlpha`.
struct Region {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)> ours;
  std::uint32_t peerWidth = 0;
  bool withAlpha = true;
};

// How many pixels of the region differ from the peer's decode; the first one described.
// `twin` is the file's own decode, for its channel bits and palette indices.
int CountDifferences(const WholeTwin& twin, const Region& region,
                     const std::vector<std::uint8_t>& peer, bool blackBeyondPalette, int slack,
                     std::string& first) {
  const std::array<int, 4> bits = ChannelBits(twin.source);
  const int alphaBits = AnyAlpha(twin) ? bits[3] : 8;
  int differences = 0;
  for (std::uint32_t y = 0; y < region.height; ++y) {
    for (std::uint32_t x = 0; x < region.width; ++x) {
      const std::uint32_t ours = region.ours(x, y);
      std::uint32_t theirs = RgbaAt(peer, region.peerWidth, x, y);
      if (blackBeyondPalette && TwinValue(twin, x, y) >= twin.table.size() / 4) theirs = 0xFF000000;
      const auto channel = [](std::uint32_t color, int shift) {
        return static_cast<int>(color >> shift & 0xFF);
      };
      const bool agrees =
          Agrees(channel(ours, 16), channel(theirs, 16), bits[0], slack) &&
          Agrees(channel(ours, 8), channel(theirs, 8), bits[1], slack) &&
          Agrees(channel(ours, 0), channel(theirs, 0), bits[2], slack) &&
          (!region.withAlpha || Agrees(channel(ours, 24), channel(theirs, 24), alphaBits, slack));
      if (agrees) continue;
      if (differences++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%u, %u): ours %08X, the peer's %08X", x, y, ours,
                      theirs);
        first = text;
      }
    }
  }
  return differences;
}

// The whole decoded picture, compared with the peer's, alpha included.
Region WholePicture(const WholeTwin& twin) {
  const auto width = static_cast<std::uint32_t>(twin.header.biWidth);
  const bool anyAlpha = AnyAlpha(twin);
  return Region{width, twin.source.Rows(),
                [&twin, anyAlpha](std::uint32_t x, std::uint32_t y) {
                  return ShownTwinColor(twin, x, y, anyAlpha);
                },
                width, true};
}

// Why the suite's tests cannot run here, or "" when the suite and both peers are present.
std::string MissingSuiteOrPeers(const std::filesystem::path& suite, const std::string& python) {
  if (suite.empty()) return "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  if (!HasCommand("convert") || python.empty()) {
    return "ImageMagick's convert or Pillow is not installed";
  }
  return "";
}

struct Tally {
  int files = 0;
  int decoded = 0;
  std::map<std::string, int> refused;
};

TEST(BmpSuite, DecodesEachFileAsItsPeerOrRefusesItForItsReason) {
  const std::filesystem::path suite = BmpSuiteDir();
  const std::string python = PillowPython();
  if (const std::string missing = MissingSuiteOrPeers(suite, python); !missing.empty()) {
    GTEST_SKIP() << missing;
  }

  std::map<std::string, Tally> tallies;
  for (const Expectation& e : kExpectations) {
    SCOPED_TRACE(e.file);
    const std::filesystem::path path = suite / e.file;
    const std::string set = std::string(e.file.substr(0, e.file.find('/')));
    Tally& tally = tallies[set];
    ++tally.files;
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(ReadFile(path.string()));
    if (e.refusal) {
      ASSERT_FALSE(twin) << "decoded, but expected to be refused";
      EXPECT_EQ(ErrorName(twin.error()), ErrorName(*e.refusal));
      ++tally.refused[ErrorName(twin.error())];
      std::cout << "  " << e.file << ": refused, " << ErrorName(twin.error()) << "\n";
      continue;
    }
    ASSERT_TRUE(twin) << ErrorName(twin.error());
    ++tally.decoded;
    std::cout << "  " << e.file << ": decoded, "
              << (e.why.empty() ? "as ImageMagick decodes it" : e.why) << "\n";
    if (e.oracle == Oracle::NoPeer) continue;

    const std::vector<std::uint8_t> peer =
        PeerDecode(e.oracle, e.sibling.empty() ? path : suite / e.sibling, python);
    const std::size_t pixels =
        std::size_t{static_cast<std::uint32_t>(twin->header.biWidth)} * twin->source.Rows();
    ASSERT_EQ(peer.size(), 4 * pixels) << "the peer does not decode the same picture";
    std::string first;
    EXPECT_EQ(CountDifferences(*twin, WholePicture(*twin), peer,
                               e.oracle == Oracle::ImageMagickInPalette, e.slack, first),
              0)
        << "first difference " << first;
  }

  for (const auto& [set, tally] : tallies) {
    std::cout << set << ": " << tally.decoded << " of " << tally.files << " decoded";
    for (const auto& [reason, count] : tally.refused)
      std::cout << ", " << count << " refused (" << reason << ")";
    std::cout << "\n";
  }
  EXPECT_EQ(tallies["good"].decoded, 27);
  EXPECT_GE(tallies["questionable"].decoded, 36);
}

// Our own decode of the whole picture as RGBA bytes, top row first, as a peer gives it.
std::vector<std::uint8_t> TwinRgba(const WholeTwin& twin) {
  const Region whole = WholePicture(twin);
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < whole.height; ++y) {
    for (std::uint32_t x = 0; x < whole.width; ++x) {
      const std::uint32_t c = whole.ours(x, y);
      rgba.insert(rgba.end(),
                  {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                   static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
  }
  return rgba;
}

// Files the row decoder reads but the command line refuses with "读取文件错误": a 40-byte
// header is read as it is stored, and there a colour table longer than the file is a read
// error; other headers take the entries that lie before the pixels.
constexpr std::string_view kReadErrorsOfThePlainReading[] = {"bad/badpalettesize.bmp"};

// The same files through the whole command line: each one converted becomes a 24-bit
// icon, the picture copied onto it without stretching or transparency, and the part of
// the icon that the picture covers, as ImageMagick reads the icon, shows the colours the
// peer shows there. A file that no peer shows is held to our own decode of it.
TEST(BmpSuite, TheCommandLineGivesEachConvertedFilesColoursToItsIcon) {
  const std::filesystem::path suite = BmpSuiteDir();
  const std::string python = PillowPython();
  if (const std::string missing = MissingSuiteOrPeers(suite, python); !missing.empty()) {
    GTEST_SKIP() << missing;
  }

  TempDir dir;
  const std::string icon = dir.File("icon.ico");
  for (const Expectation& e : kExpectations) {
    if (e.refusal) continue;
    SCOPED_TRACE(e.file);
    const std::filesystem::path path = suite / e.file;
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(ReadFile(path.string()));
    ASSERT_TRUE(twin) << ErrorName(twin.error());

    std::filesystem::remove(icon);
    const CliOutcome run =
        RunCli("-q -d 24 --no-stretch --no-transparent -o '" + icon + "' '" + path.string() + "'",
               dir.Path().string(), test::kChineseRun);
    if (std::ranges::find(kReadErrorsOfThePlainReading, e.file) !=
        std::end(kReadErrorsOfThePlainReading)) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.out.find(texts::kReadFileError), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.out;
    if (run.status != 0) continue;
    const std::vector<std::uint8_t> shown =
        CommandBytes("convert '" + icon + "' -depth 8 rgba:- 2>/dev/null");
    std::uint32_t side = 1;
    while (4 * std::size_t{side} * side < shown.size()) ++side;
    ASSERT_EQ(4 * std::size_t{side} * side, shown.size()) << "ImageMagick cannot read the icon";

    const std::vector<std::uint8_t> peer =
        e.oracle == Oracle::NoPeer
            ? TwinRgba(*twin)
            : PeerDecode(e.oracle, e.sibling.empty() ? path : suite / e.sibling, python);
    const auto width = static_cast<std::uint32_t>(twin->header.biWidth);
    ASSERT_EQ(peer.size(), 4 * std::size_t{width} * twin->source.Rows())
        << "the peer does not decode the same picture";
    const Region covered{
        std::min(width, side), std::min(twin->source.Rows(), side),
        [&](std::uint32_t x, std::uint32_t y) { return RgbaAt(shown, side, x, y); }, width, false};
    std::string first;
    EXPECT_EQ(CountDifferences(*twin, covered, peer, e.oracle == Oracle::ImageMagickInPalette,
                               e.slack, first),
              0)
        << "first difference " << first;
  }
}

// The table above names every file of the suite, so that none goes unchecked.
TEST(BmpSuite, ExpectsSomethingOfEveryFile) {
  const std::filesystem::path suite = BmpSuiteDir();
  if (suite.empty()) {
    GTEST_SKIP() << "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  }
  std::set<std::string> onDisk, named;
  for (const char* set : {"good", "questionable", "bad"}) {
    for (const auto& entry : std::filesystem::directory_iterator(suite / set)) {
      if (entry.path().extension() == ".bmp") {
        onDisk.insert(std::string(set) + "/" + entry.path().filename().string());
      }
    }
  }
  for (const Expectation& e : kExpectations) named.insert(std::string(e.file));
  EXPECT_EQ(onDisk, named);
}

}  // namespace
}  // namespace orvalen::test
