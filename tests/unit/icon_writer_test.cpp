/*
 * Tests how CIconBuilder sizes prepared icon images and writes them as an icon file: a six-byte
 * header of three 16-bit words, one 16-byte directory entry per image, then the image blocks back
 * to back. Most tests write through test::FaultyFileSystem, which can fail the create, a numbered
 * write or the commit, and whose files map stays empty after any failure. The others use a TempDir
 * on the real file system to check replacement, temporary names and folder errors. SetOf builds
 * sets from size and depth pairs through Prepared, so the later offsets follow from the block
 * sizes checked first.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <memory>
#include <set>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

// Each call makes its own host and builder, and only the returned image outlives them.
IconImage Prepared(std::uint32_t size, std::uint32_t bits) {
  test::RecordingHost host;
  CIconBuilder builder(host);
  return test::PreparedImage(builder, size, size, bits);
}

// blockSize is 40 header bytes, plus the colour table, plus size XOR rows, plus size AND rows,
// with rows padded to 4 bytes. For 48 at 4 bits that is 40 + 64 + 24*48 + 8*48 = 1640: 48 AND bits
// need 6 bytes, padded to 8.
TEST(PrepareImage, BlockSizesAndOffsetsForEverySizeAndDepth) {
  struct Case {
    std::uint32_t size, bits, table, xorRow, andRow, blockSize;
  };
  const Case cases[] = {
      {16, 4, 64, 8, 4, 296},     {16, 8, 1024, 16, 4, 1384}, {16, 16, 0, 32, 4, 616},
      {16, 24, 0, 48, 4, 872},    {32, 4, 64, 16, 4, 744},    {32, 8, 1024, 32, 4, 2216},
      {32, 16, 0, 64, 4, 2216},   {32, 24, 0, 96, 4, 3240},   {48, 4, 64, 24, 8, 1640},
      {48, 8, 1024, 48, 8, 3752}, {48, 16, 0, 96, 8, 5032},   {48, 24, 0, 144, 8, 7336}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << "x" << c.size << " at " << c.bits);
    const IconImage image = Prepared(c.size, c.bits);
    EXPECT_EQ(image.blockSize(), c.blockSize);
    EXPECT_EQ(image.xorOffset(), 40 + c.table);
    EXPECT_EQ(image.andOffset(), 40 + c.table + c.xorRow * c.size);
    const BitmapInfoHeader h = ReadInfoHeader(image.header());
    // The height is twice the side, because it covers the XOR rows and the AND rows together.
    EXPECT_EQ(h, (BitmapInfoHeader{40, static_cast<std::int32_t>(c.size),
                                   static_cast<std::int32_t>(2 * c.size), 1,
                                   static_cast<std::uint16_t>(c.bits), 0, 0, 0, 0, 0, 0}));
    // A freshly prepared image has an all-zero colour table, XOR rows and AND mask after its
    // header.
    EXPECT_TRUE(
        std::all_of(image.block.begin() + 40, image.block.end(), [](auto b) { return b == 0; }));
  }
}

IconSet SetOf(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizesAndBits) {
  IconSet set;
  for (const auto& [size, bits] : sizesAndBits) set.images.push_back(Prepared(size, bits));
  // count is kept equal to the number of images here, because WriteIconFile reads both fields.
  set.count = static_cast<std::uint32_t>(set.images.size());
  return set;
}

TEST(WriteIconFile, OneImageFileHasTheHeaderEntryAndBlockAtTheirOffsets) {
  test::RecordingHost host;
  test::FaultyFileSystem files;
  CIconBuilder builder(host, files);
  IconSet set = SetOf({{32, 8}});
  StoreU32(set.images[0].header() + 20, 1234);  // biSizeImage is cleared in the file only

  ASSERT_EQ(builder.WriteIconFile(set, "one.ico"), IconWriteStatus::Written);
  const auto& file = files.files.at("one.ico");
  // The file is 6 header bytes, plus 16 for the one entry, plus the 2216-byte block.
  ASSERT_EQ(file.size(), 2238u);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
  const std::uint8_t* e = &file[6];
  // Width 32, height 32, then a colour count of 0, which is what an 8-bit image stores.
  EXPECT_EQ((std::array<int, 4>{e[0], e[1], e[2], e[3]}), (std::array<int, 4>{32, 32, 0, 0}));
  EXPECT_EQ(LoadU16(e + 4), 1);
  EXPECT_EQ(LoadU16(e + 6), 8);
  EXPECT_EQ(LoadU32(e + 8), 2216u);
  // The block starts right after the single directory entry, at 6 + 16.
  EXPECT_EQ(LoadU32(e + 12), 22u);
  EXPECT_EQ(LoadI32(&file[22 + 8]), 64);
  // Only the copy in the file has its biSizeImage cleared; the next assertion shows the set kept
  // 1234.
  EXPECT_EQ(LoadU32(&file[22 + 20]), 0u);
  EXPECT_EQ(LoadU32(set.images[0].header() + 20), 1234u) << "the set is left as it was";
}

TEST(WriteIconFile, ImagesFollowTheDirectoryBackToBack) {
  test::RecordingHost host;
  test::FaultyFileSystem files;
  CIconBuilder builder(host, files);
  const IconSet set = SetOf({{16, 4}, {32, 24}, {48, 8}});
  ASSERT_EQ(builder.WriteIconFile(set, "three.ico"), IconWriteStatus::Written);
  const auto& file = files.files.at("three.ico");
  // The directory of three entries ends at 6 + 3*16 = 54, and each block starts where the one
  // before it ends.
  const std::uint32_t expected[] = {54, 54 + 296, 54 + 296 + 3240};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(LoadU32(&file[6 + 16 * i + 12]), expected[i]);
  }
  EXPECT_EQ(file[6 + 2], 16) << "a 4-bit image's entry counts 16 colours";
  EXPECT_EQ(file.size(), 54u + 296 + 3240 + 3752);
}

TEST(WriteIconFile, EmptySetGivesTheBareHeader) {
  test::RecordingHost host;
  test::FaultyFileSystem files;
  CIconBuilder builder(host, files);
  // A default IconSet has no images and a count of 0, so only the header is written, with a count
  // of 0.
  ASSERT_EQ(builder.WriteIconFile(IconSet{}, "none.ico"), IconWriteStatus::Written);
  EXPECT_EQ(files.files.at("none.ico"), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
}

TEST(WriteIconFile, EveryFailingStepGivesItsCodeAndCommitsNothing) {
  using Fault = test::FaultyFileSystem::Fault;
  // Writes: 0-2 header words, 3-4 directory entries, 5-6 image blocks.
  const struct {
    Fault fault;
    int atWrite;
    IconWriteStatus code;
  } cases[] = {{Fault::FailCreate, 0, IconWriteStatus::CreateFailed},
               {Fault::FailWrite, 0, IconWriteStatus::HeaderFailed},
               {Fault::ShortWrite, 2, IconWriteStatus::HeaderFailed},
               {Fault::FailWrite, 4, IconWriteStatus::EntryFailed},
               {Fault::ShortWrite, 3, IconWriteStatus::EntryShort},
               {Fault::FailWrite, 5, IconWriteStatus::ImageFailed},
               {Fault::ShortWrite, 6, IconWriteStatus::ImageShort},
               {Fault::FailCommit, 0, IconWriteStatus::CreateFailed}};
  for (const auto& c : cases) {
    test::RecordingHost host;
    test::FaultyFileSystem files;
    // The fault fires at the given zero-based write, or at create or commit for those kinds,
    // whatever write number is given.
    files.Inject(c.fault, c.atWrite);
    CIconBuilder builder(host, files);
    EXPECT_EQ(builder.WriteIconFile(SetOf({{16, 4}, {16, 24}}), "x.ico"), c.code)
        << "write " << c.atWrite;
    // Even a fault late in the file, or at the commit, leaves no file behind.
    EXPECT_TRUE(files.files.empty());
  }
}

// The directory counts images in 16 bits: a larger set is refused whole rather than
// written with a count that has wrapped round.
TEST(WriteIconFile, ASetTooLargeForTheDirectoryWritesNothing) {
  test::RecordingHost host;
  test::FaultyFileSystem files;
  CIconBuilder builder(host, files);
  IconSet set;
  // The images are default-constructed; this test only checks the count limit, not the blocks.
  set.images.resize(65536);
  set.count = 65536;
  EXPECT_EQ(builder.WriteIconFile(set, "many.ico"), IconWriteStatus::TooLarge);
  EXPECT_TRUE(files.files.empty());
  // 65535 is the largest count a 16-bit word holds, so the same images are then accepted.
  set.count = 65535;
  EXPECT_EQ(builder.WriteIconFile(set, "most.ico"), IconWriteStatus::Written);
  EXPECT_EQ(LoadU16(&files.files.at("most.ico")[4]), 65535);
}

TEST(WriteIconFile, IcotoolListsEachImageWithItsSizeAndDepth) {
  // This test checks the written files with an outside reader, so it is skipped when the tool is
  // missing.
  if (!test::HasCommand("icotool")) GTEST_SKIP() << "icotool (icoutils) is not installed";
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  const std::string one = dir.File("one.ico"), three = dir.File("three.ico");
  ASSERT_EQ(builder.WriteIconFile(SetOf({{32, 8}}), one), IconWriteStatus::Written);
  ASSERT_EQ(builder.WriteIconFile(SetOf({{16, 4}, {32, 24}, {48, 8}}), three),
            IconWriteStatus::Written);
  EXPECT_EQ(std::filesystem::file_size(one), 2238u);

  const std::string listOne = test::CommandOutput("icotool -l '" + one + "' 2>&1");
  EXPECT_NE(listOne.find("--width=32 --height=32 --bit-depth=8"), std::string::npos) << listOne;
  const std::string listThree = test::CommandOutput("icotool -l '" + three + "' 2>&1");
  for (const char* expected :
       {"--width=16 --height=16 --bit-depth=4", "--width=32 --height=32 --bit-depth=24",
        "--width=48 --height=48 --bit-depth=8"}) {
    EXPECT_NE(listThree.find(expected), std::string::npos) << listThree;
  }
}

TEST(WriteIconFile, ReplacesAnExistingFileWholeAndKeepsItOnFailure) {
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  const std::string path = dir.File("kept.ico");
  // The 10000-byte file is larger than the new icon, so a writer that overwrote it in place would
  // leave old bytes after the icon.
  test::WriteFile(path, std::vector<std::uint8_t>(10000, 0xEE));
  ASSERT_EQ(builder.WriteIconFile(SetOf({{16, 4}}), path), IconWriteStatus::Written);
  // 318 bytes: one header, one entry and one 16 by 16 4-bit block, with nothing of the old file
  // left.
  EXPECT_EQ(std::filesystem::file_size(path), 6u + 16 + 296);

  const auto before = test::ReadFile(path);
  using Fault = test::FaultyFileSystem::Fault;
  for (const auto& [fault, atWrite] :
       {std::pair{Fault::FailWrite, 4}, {Fault::ShortWrite, 3}, {Fault::FailCommit, 0}}) {
    // The faults wrap the real file system, so a failed write meets the real temporary file and
    // the real commit.
    test::FaultyFileSystem failing(&DefaultFileSystem());
    failing.Inject(fault, atWrite);
    CIconBuilder failingBuilder(host, failing);
    EXPECT_NE(failingBuilder.WriteIconFile(SetOf({{48, 24}}), path), IconWriteStatus::Written);
    EXPECT_EQ(test::ReadFile(path), before) << "write " << atWrite;
    // The only entry left in the folder is the kept icon itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file left";
  }
}

TEST(WriteIconFile, MissingFolderGivesZeroAndLeavesNoFileBehind) {
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  EXPECT_EQ(builder.WriteIconFile(SetOf({{16, 4}}), dir.File("absent/x.ico")),
            IconWriteStatus::CreateFailed);
  // A target path that names an existing folder also fails at create.
  EXPECT_EQ(builder.WriteIconFile(SetOf({{16, 4}}), dir.Path().string()),
            IconWriteStatus::CreateFailed)
      << "a folder is not replaced by an icon";
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// An icon is written under a temporary name in its own folder, never longer than the
// shortest icon name, so that a target the system could create is not refused for a
// longer temporary path. A name already taken, by a file or another writer, is passed over
// and the file that holds it is left alone.
TEST(WriteIconFile, TemporaryNameIsShortAndBesideTheTarget) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::filesystem::path sub = dir.Path() / "sub";
  const std::string target = (sub / "a.ico").string();
  std::string firstName;
  {
    // The probe shows which temporary name the first creation picks; going out of scope without a
    // commit removes that file.
    const auto probe = DefaultFileSystem().CreateReplacing(target);
    ASSERT_TRUE(probe);
    ASSERT_EQ(test::FolderEntries(sub).size(), 1u);
    firstName = *test::FolderEntries(sub).begin();
  }
  EXPECT_TRUE(std::filesystem::is_empty(sub)) << "an uncommitted file leaves no trace";
  // A file now sits at that first name, so the next creations have to pass it over.
  test::WriteFile((sub / firstName).string(), {'k', 'e', 'e', 'p'});

  const auto first = DefaultFileSystem().CreateReplacing(target);
  const auto second = DefaultFileSystem().CreateReplacing(target);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  const std::set<std::string> names = test::FolderEntries(sub);
  EXPECT_EQ(names.size(), 3u) << "the file in the way and two temporary files";
  for (const std::string& name : names) {
    // No name may be longer than the five characters of "a.ico".
    EXPECT_LE(name.size(), std::string("a.ico").size()) << name;
  }
  EXPECT_EQ(test::FolderEntries(dir.Path()), std::set<std::string>{"sub"});
  ASSERT_EQ((*first)->Write("1", 1), 1u);
  ASSERT_EQ((*second)->Write("2", 1), 1u);
  // The two temporary files are committed in the reverse order of creation, so the target ends
  // with the content of the last commit.
  ASSERT_TRUE((*second)->Commit());
  ASSERT_TRUE((*first)->Commit());
  EXPECT_EQ(test::ReadFile(target), std::vector<std::uint8_t>{'1'});
  EXPECT_EQ(test::ReadFile((sub / firstName).string()),
            (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(test::FolderEntries(sub), (std::set<std::string>{"a.ico", firstName}));
}

TEST(WriteIconFile, ReadOnlyFolderGivesZeroAndNoTemporaryFile) {
  // The effective user ID 0 is not held back by folder permissions, so the test would not see a
  // refusal.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  // Without write permission on the folder, neither the icon nor a temporary file can be created
  // in it.
  std::filesystem::permissions(
      dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(builder.WriteIconFile(SetOf({{16, 4}}), dir.File("x.ico")),
            IconWriteStatus::CreateFailed);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace orvalen
