// Hostile and broken bitmaps through orvalen-cli as a process: truncated files, absurd and
// negative sizes, bogus offsets, compressed data, every bit count from 0 to 64, a folder, a
// device and a pipe given as bitmaps. Each gets its message with the path, nothing is
// written, nothing crashes or hangs. The same files show that the check the converter makes
// before converting agrees with the reader on every one of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "convert/texts.h"
#include "format/icon_inspector.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/recording_host.h"
#include "tests/unit/bitmap_source_check.h"

namespace orvalen {
namespace {

struct BadFile {
  std::string name;  // file name, also what the case is
  std::vector<std::uint8_t> bytes;
  const char* text;  // the message it must get; null when it converts
};

// A 2 x 2 bitmap of `bits` bits whose rows and table are as long as its header says.
std::vector<std::uint8_t> WithBitCount(std::uint16_t bits) {
  test::BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.bitCount = bits;
  s.table.assign(4 * ColorCount(BitmapInfoHeader{40, 2, 2, 1, bits}), 0x33);
  s.rows.assign(2 * static_cast<std::size_t>(RowStride(BitmapInfoHeader{40, 2, 2, 1, bits})), 0x01);
  return test::MakeBmp(s);
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::uint32_t value) {
  StoreU32(&bytes[offset], value);
  return bytes;
}

std::vector<std::uint8_t> Patched16(std::vector<std::uint8_t> bytes, std::size_t offset,
                                    std::uint16_t value) {
  StoreU16(&bytes[offset], value);
  return bytes;
}

// A 1 x 1 8-bit bitmap of palette index `index` under an info header of `headerSize`
// bytes, with `entries` table entries (entry i is 0x102030 + i x 0x010101) and a
// biClrUsed of `clrUsed`; bfOffBits says where the pixel lies.
std::vector<std::uint8_t> OnePixel(std::uint32_t headerSize, std::uint32_t clrUsed,
                                   std::uint32_t entries, std::uint8_t index) {
  test::HeaderFields fields;
  fields.size = headerSize;
  fields.clrUsed = clrUsed;
  std::vector<std::uint32_t> colors;
  for (std::uint32_t i = 0; i < entries; ++i) colors.push_back(0x102030 + i * 0x010101);
  const std::vector<std::uint8_t> pixel = {index, 0, 0, 0};
  return test::MakeFile(fields, test::MakeTable(colors), pixel);
}

// Field offsets in the file.
constexpr std::size_t kReserved1 = 6;
constexpr std::size_t kReserved2 = 8;
constexpr std::size_t kOffBits = 10;
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kPlanes = 26;
constexpr std::size_t kCompression = 30;
constexpr std::size_t kClrUsed = 46;

std::vector<BadFile> BadFiles() {
  std::vector<BadFile> files;
  for (int bits = 0; bits <= 64; ++bits) {
    const bool convertible = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 ||
                             bits == 24 || bits == 32 || bits == 64;
    files.push_back({"bits" + std::to_string(bits) + ".bmp",
                     WithBitCount(static_cast<std::uint16_t>(bits)),
                     convertible ? nullptr : texts::kNotABitmap});
  }
  // Every cut of a 4-bit bitmap: inside the file header, the info header, the colour
  // table and the rows.
  const std::vector<std::uint8_t> whole = WithBitCount(4);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    files.push_back({"cut" + std::to_string(length) + ".bmp",
                     std::vector<std::uint8_t>(whole.begin(),
                                               whole.begin() + static_cast<std::ptrdiff_t>(length)),
                     texts::kReadFileError});
  }
  const std::vector<std::uint8_t> rgb = WithBitCount(24);
  const auto add = [&](const char* name, std::vector<std::uint8_t> bytes, const char* text) {
    files.push_back({std::string(name) + ".bmp", std::move(bytes), text});
  };
  add("width-30000-height-30000", Patched(Patched(rgb, kWidth, 30000), kHeight, 30000),
      texts::kReadFileError);
  add("height-minus-30000",
      Patched(Patched(rgb, kWidth, 30000), kHeight, static_cast<std::uint32_t>(-30000)),
      texts::kReadFileError);
  add("width-minus-2", Patched(rgb, kWidth, static_cast<std::uint32_t>(-2)), texts::kNotABitmap);
  add("height-most-negative", Patched(rgb, kHeight, 0x80000000u), texts::kNotABitmap);
  add("width-max-at-32-bits", Patched(WithBitCount(32), kWidth, 0x7FFFFFFF),
      texts::kDibAllocationFailed);
  add("colours-used-4G", Patched(rgb, kClrUsed, 0xFFFFFFFF), texts::kReadFileError);
  // 4 x 0x4001 is 4 in 16 bits: a palette of one entry, which index 200 lies far past.
  add("colours-used-0x4001-index-200", OnePixel(40, 0x4001, 1, 200), nullptr);
  add("offset-past-the-end", Patched(rgb, kOffBits, 1000), texts::kReadFileError);
  add("offset-4G", Patched(rgb, kOffBits, 0xFFFFFFFF), texts::kReadFileError);
  add("header-size-12", Patched(rgb, kHeaderSize, 12),
      texts::kNotABitmap);  // read as 12 bytes: height 0
  add("header-size-4G", Patched(rgb, kHeaderSize, 0xFFFFFFFF), texts::kOs2NotSupported);
  add("planes-0", Patched16(rgb, kPlanes, 0), texts::kNotABitmap);
  add("signature-MB", Patched16(rgb, 0, 0x424D), texts::kNotABitmap);
  add("reserved-1", Patched16(rgb, kReserved1, 1), texts::kNotABitmap);
  add("reserved-2", Patched16(rgb, kReserved2, 0x8000), texts::kNotABitmap);
  for (const std::uint32_t compression : {2u, 3u, 4u, 5u, 6u, 11u, 0xFFFFFFFFu}) {
    add(("compression-" + std::to_string(compression)).c_str(),
        Patched(WithBitCount(8), kCompression, compression), texts::kNotABitmap);
  }
  // Plain rows read as RLE8 codes end before the picture does.
  add("compression-1", Patched(WithBitCount(8), kCompression, 1), texts::kReadFileError);
  std::vector<std::uint8_t> shortRle = Patched(WithBitCount(8), kCompression, 1);
  shortRle.resize(shortRle.size() - 6);  // the run-length data ends before the rows would
  add("compressed-data-shorter-than-rows", shortRle, texts::kReadFileError);
  // Run-length data is stored bottom row first.
  add("rle8-top-down",
      Patched(Patched(WithBitCount(8), kCompression, 1), kHeight, static_cast<std::uint32_t>(-2)),
      texts::kNotABitmap);
  // Without pixels there is no picture to convert: refused as the formats the conversion
  // cannot take are.
  add("width-0", Patched(rgb, kWidth, 0), texts::kNotABitmap);
  add("height-0", Patched(rgb, kHeight, 0), texts::kNotABitmap);
  return files;
}

// The lines of `text`.
std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// What orvalen-cli printed (standard output and error) when run in `folder`, then a line
// "exit N" with its exit status; a run longer than 60 s is stopped (exit 124).
std::string CliTranscript(const std::string& arguments, const std::filesystem::path& folder) {
  // In Chinese: the engine's own texts.
  return test::CommandOutput("cd '" + folder.string() +
                             "' && LC_ALL=zh_CN.UTF-8 timeout 60 '" ORVALEN_CLI "' " + arguments +
                             " 2>&1; echo \"exit $?\"");
}

// Every file through the classic road (-d 8) and the modern road (-d 32).
TEST(BadInput, EachGetsItsMessageAndNoIconThroughTheCliOnBothRoads) {
  const std::vector<BadFile> files = BadFiles();
  for (const char* depth : {"8", "32"}) {
    SCOPED_TRACE(std::string("-d ") + depth);
    test::TempDir dir;
    std::string arguments = std::string("-q -s 32 -t none -d ") + depth;
    std::set<std::string> expected;
    for (const BadFile& f : files) {
      test::WriteFile(dir.File(f.name), f.bytes);
      arguments += " " + f.name;
      expected.insert(f.name);
      if (f.text == nullptr) expected.insert(f.name.substr(0, f.name.size() - 4) + ".ico");
    }
    const std::string transcript = CliTranscript(arguments, dir.Path());
    std::set<std::string> lines = Lines(transcript);
    // A 32-bit bitmap with alpha that makes a classic icon gets a notice line besides.
    const auto notices = std::erase_if(
        lines, [](const std::string& line) { return line.find(": 注意: ") != std::string::npos; });
    EXPECT_EQ(notices, std::string(depth) == "8" ? 1u : 0u) << transcript;
    EXPECT_TRUE(lines.count("exit 1"))
        << "some bitmaps failed, none crashed: " << transcript.substr(transcript.size() - 200);
    for (const BadFile& f : files) {
      if (f.text == nullptr) continue;
      EXPECT_TRUE(lines.count(f.name + ": " + f.text))
          << f.name << " should get \"" << f.text << "\"";
    }
    EXPECT_EQ(lines.size(), files.size() + 1 - (expected.size() - files.size()))
        << "one line per refused bitmap and the exit line, nothing else: " << transcript;
    EXPECT_EQ(test::FolderEntries(dir.Path()), expected)
        << "an icon for each convertible bitmap, nothing else";
  }
}

// The file with its 40-byte info header made a V4 header (108 bytes, the masks and colour
// space fields 0) and everything after it moved along; nothing for a file cut inside its
// headers, or whose header is not a 40-byte one without masks.
std::optional<std::vector<std::uint8_t>> AsV4(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kInfoEnd = 14 + kInfoHeaderSize, kV4Extra = 108 - kInfoHeaderSize;
  if (bytes.size() < kInfoEnd || LoadU32(&bytes[kHeaderSize]) != kInfoHeaderSize) return {};
  const std::uint32_t compression = LoadU32(&bytes[kCompression]);
  if (compression == 3 || compression == 6) return {};
  std::vector<std::uint8_t> v4(bytes.begin(), bytes.begin() + kInfoEnd);
  v4.resize(kInfoEnd + kV4Extra, 0);
  v4.insert(v4.end(), bytes.begin() + kInfoEnd, bytes.end());
  StoreU32(&v4[kHeaderSize], 108);
  if (const std::uint32_t offBits = LoadU32(&v4[kOffBits]);
      offBits >= kInfoEnd && offBits <= UINT32_MAX - kV4Extra) {
    StoreU32(&v4[kOffBits], offBits + kV4Extra);
  }
  return v4;
}

// What orvalen-cli made of each file in `folder`: its icon's bytes, or its message.
std::map<std::string, std::string> Outcomes(const std::vector<std::string>& names,
                                            const std::filesystem::path& folder,
                                            const std::string& options) {
  std::string arguments = "-q -s 32 -t none " + options;
  for (const std::string& name : names) arguments += " " + name;
  std::map<std::string, std::string> outcomes;
  for (const std::string& line : Lines(CliTranscript(arguments, folder))) {
    const std::size_t colon = line.find(".bmp: ");
    if (colon != std::string::npos) outcomes[line.substr(0, colon + 4)] = line.substr(colon + 6);
  }
  for (const std::string& name : names) {
    const std::filesystem::path icon = folder / (name.substr(0, name.size() - 4) + ".ico");
    if (std::filesystem::exists(icon)) {
      const std::vector<std::uint8_t> bytes = test::ReadFile(icon.string());
      outcomes[name] += std::string(bytes.begin(), bytes.end());
    }
  }
  return outcomes;
}

// One reader, one set of rules: a bitmap under a 40-byte header and the same bitmap under a
// V4 header give the same icon or the same message, on both roads. The one rule of the
// 40-byte header alone: its colour table, whose size is kept in 16 bits, must lie in the file
// (the classic program reads it as stored), where a V4 header's bitmap takes what the file
// holds of the table its pixels use.
TEST(BadInput, AFortyByteHeaderAndItsV4TwinGiveTheSameIconOrMessage) {
  test::TempDir plain, v4;
  std::vector<std::string> names;
  for (const BadFile& f : BadFiles()) {
    const std::optional<std::vector<std::uint8_t>> twin = AsV4(f.bytes);
    if (!twin || f.name == "colours-used-4G.bmp") continue;
    test::WriteFile(plain.File(f.name), f.bytes);
    test::WriteFile(v4.File(f.name), *twin);
    names.push_back(f.name);
  }
  ASSERT_GT(names.size(), 60u);
  for (const char* options : {"-d 8", "-d 32"}) {
    SCOPED_TRACE(options);
    const auto fromPlain = Outcomes(names, plain.Path(), options);
    const auto fromV4 = Outcomes(names, v4.Path(), options);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(fromPlain.count(name)) << "neither icon nor message";
      EXPECT_EQ(fromPlain.at(name), fromV4.count(name) ? fromV4.at(name) : "");
    }
  }
}

// The colour of the bottom-left pixel of the first image of an icon that orvalen-cli wrote,
// 0xRRGGBB: a bitmap image of 8 bits (its table entry) or 32 bits.
std::uint32_t FirstPixelColor(const std::vector<std::uint8_t>& icon) {
  const IconReport report = InspectIcon(icon);
  if (report.Broken() || report.images.empty()) {
    ADD_FAILURE() << "no sound image";
    return 0xFFFFFFFF;
  }
  const IconImageReport& image = report.images[0];
  const std::uint8_t* block = icon.data() + image.offset;
  if (image.bitCount == 32) return LoadU32(block + kInfoHeaderSize) & 0xFFFFFF;
  EXPECT_EQ(image.bitCount, 8u);
  return LoadU32(block + kInfoHeaderSize + 4 * block[kInfoHeaderSize + 4 * 256]) & 0xFFFFFF;
}

// A palette index past the palette shows black on the classic and the modern road, under
// a 40-byte header and a V4 header alike, however large biClrUsed is; an index inside it
// shows its entry.
TEST(BadInput, AnIndexPastThePaletteIsBlackOnBothRoadsUnderEveryHeader) {
  struct Case {
    const char* name;
    std::uint32_t clrUsed;
    std::uint32_t entries;  // what the file holds
    std::uint8_t index;
    std::uint32_t color;  // what it shows
  };
  const Case cases[] = {
      // Entry 1 would lie where the pixel row does, entry 200 far past the DIB's block.
      {"0x4001 colours, 1 held, index 1", 0x4001, 1, 1, 0x000000},
      {"0x4001 colours, 1 held, index 200", 0x4001, 1, 200, 0x000000},
      {"10000 colours, all held, index 200", 10000, 10000, 200, 0x102030 + 200 * 0x010101},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir.File("plain.bmp"), OnePixel(40, c.clrUsed, c.entries, c.index));
    test::WriteFile(dir.File("v4.bmp"), OnePixel(108, c.clrUsed, c.entries, c.index));
    for (const char* depth : {"8", "32"}) {
      SCOPED_TRACE(std::string("-d ") + depth);
      const std::string transcript = CliTranscript(
          std::string("-q -s 16 -t none -d ") + depth + " plain.bmp v4.bmp", dir.Path());
      ASSERT_EQ(transcript, "exit 0\n");
      const std::vector<std::uint8_t> plain = test::ReadFile(dir.File("plain.ico"));
      EXPECT_EQ(plain, test::ReadFile(dir.File("v4.ico")));
      EXPECT_EQ(FirstPixelColor(plain), c.color);
    }
  }
}

TEST(BadInput, AFolderADeviceAndAPipeAreNotOpened) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "folder.bmp");
  std::filesystem::create_symlink("/dev/zero", dir.Path() / "zero.bmp");
  ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  const std::set<std::string> before = test::FolderEntries(dir.Path());

  const std::string transcript =
      CliTranscript("folder.bmp zero.bmp pipe.bmp /dev/null", dir.Path());
  const std::set<std::string> lines = Lines(transcript);
  EXPECT_TRUE(lines.count("exit 1")) << "refused at once, never waited on: " << transcript;
  for (const char* name : {"folder.bmp", "zero.bmp", "pipe.bmp", "/dev/null"}) {
    EXPECT_TRUE(lines.count(std::string(name) + ": " + texts::kOpenFileError))
        << name << ": " << transcript;
  }
  EXPECT_EQ(test::FolderEntries(dir.Path()), before) << "nothing written";
}

// The converter checks each bitmap before converting it, without reading its pixels; the
// check must refuse exactly what the reader refuses, with the same message, and give the
// header that the reader gives.
TEST(BadInput, TheCheckBeforeConvertingAgreesWithTheReader) {
  std::vector<BadFile> files = BadFiles();
  files.push_back({"top-down.bmp",
                   test::MakeBitmap(3, -2, 24, std::vector<std::uint32_t>(6, 0x123456)), nullptr});
  for (const BadFile& f : files) {
    SCOPED_TRACE(f.name);
    test::MemoryFileSystem fileSystem;
    fileSystem.AddFile(f.name, f.bytes);
    test::RecordingHost readHost;
    test::RecordingHost checkHost;
    CIconBuilder reader(readHost, fileSystem);
    CIconBuilder checker(checkHost, fileSystem);
    const std::unique_ptr<PackedDib> dib = reader.LoadBitmapFile(f.name);
    const std::optional<BitmapInfoHeader> header = checker.CheckBitmapFile(f.name);
    EXPECT_EQ(readHost.messages, checkHost.messages);
    ASSERT_EQ(dib != nullptr, header.has_value());
    if (dib) {
      EXPECT_EQ(dib->Header(), *header);
    }
  }
}

// The picture source parses and checks each of the same files once, by the reader's rules:
// it refuses what the reader refuses, with the matching error, and reads what it reads.
TEST(BadInput, ThePictureSourceRefusesWhatTheReaderRefuses) {
  for (const BadFile& f : BadFiles()) {
    SCOPED_TRACE(f.name);
    test::ExpectSourceGivesReadersPicture(f.bytes);
  }
}

}  // namespace
}  // namespace orvalen
