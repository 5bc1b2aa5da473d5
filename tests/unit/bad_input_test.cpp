// Hostile and broken bitmaps through orvalen-cli as a process: truncated files, absurd and
// negative sizes, bogus offsets, compressed data, every bit count from 0 to 64, a folder, a
// device and a pipe given as bitmaps. Each gets its message with the path, nothing is
// written, nothing crashes or hangs. The same files show that the check the converter makes
// before converting agrees with the reader on every one of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/recording_host.h"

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

// Field offsets in the file.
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
  add("width-minus-2", Patched(rgb, kWidth, static_cast<std::uint32_t>(-2)),
      texts::kDibAllocationFailed);
  add("height-most-negative", Patched(rgb, kHeight, 0x80000000u), texts::kDibAllocationFailed);
  add("width-max-at-32-bits", Patched(WithBitCount(32), kWidth, 0x7FFFFFFF),
      texts::kDibAllocationFailed);
  add("colours-used-4G", Patched(rgb, kClrUsed, 0xFFFFFFFF), texts::kReadFileError);
  add("offset-past-the-end", Patched(rgb, kOffBits, 1000), texts::kReadFileError);
  add("offset-4G", Patched(rgb, kOffBits, 0xFFFFFFFF), texts::kReadFileError);
  add("header-size-12", Patched(rgb, kHeaderSize, 12),
      texts::kNotABitmap);  // read as 12 bytes: height 0
  add("header-size-4G", Patched(rgb, kHeaderSize, 0xFFFFFFFF), texts::kOs2NotSupported);
  add("planes-0", Patched16(rgb, kPlanes, 0), texts::kNotABitmap);
  add("signature-MB", Patched16(rgb, 0, 0x424D), texts::kNotABitmap);
  for (const std::uint32_t compression : {2u, 3u, 4u, 5u, 6u, 11u, 0xFFFFFFFFu}) {
    add(("compression-" + std::to_string(compression)).c_str(),
        Patched(WithBitCount(8), kCompression, compression), texts::kNotABitmap);
  }
  // Plain rows read as RLE8 codes end before the picture does.
  add("compression-1", Patched(WithBitCount(8), kCompression, 1), texts::kReadFileError);
  std::vector<std::uint8_t> shortRle = Patched(WithBitCount(8), kCompression, 1);
  shortRle.resize(shortRle.size() - 6);  // the run-length data ends before the rows would
  add("compressed-data-shorter-than-rows", shortRle, texts::kReadFileError);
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

TEST(BadInput, EachGetsItsMessageAndNoIconThroughTheCli) {
  test::TempDir dir;
  const std::vector<BadFile> files = BadFiles();
  std::string arguments = "-q -s 32 -d 8 -t none";
  std::set<std::string> expected;
  for (const BadFile& f : files) {
    test::WriteFile(dir.File(f.name), f.bytes);
    arguments += " " + f.name;
    expected.insert(f.name);
    if (f.text == nullptr) expected.insert(f.name.substr(0, f.name.size() - 4) + ".ico");
  }
  const std::string transcript = CliTranscript(arguments, dir.Path());
  const std::set<std::string> lines = Lines(transcript);
  EXPECT_TRUE(lines.count("exit 1"))
      << "some bitmaps failed, none crashed: " << transcript.substr(transcript.size() - 200);
  for (const BadFile& f : files) {
    if (f.text == nullptr) continue;
    EXPECT_TRUE(lines.count(f.name + ": " + f.text))
        << f.name << " should get \"" << f.text << "\"";
  }
  EXPECT_EQ(lines.size(), files.size() + 1 - (expected.size() - files.size()))
      << "one line per refused bitmap and the exit line, nothing else";
  EXPECT_EQ(test::FolderEntries(dir.Path()), expected)
      << "an icon for each convertible bit count, nothing else";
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
    EXPECT_EQ(checker.m_lastDib, nullptr) << "the check reads no DIB";
  }
}

}  // namespace
}  // namespace orvalen
