// The engine's file layer on Windows: the files it holds open are its alone, and a path
// that has no Windows form is refused as a file that cannot be opened, never thrown.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "convert/conversion_job.h"
#include "convert/texts.h"
#include "tests/support/recording_host.h"
#include "tests/win/test_files.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// What another program gets when it opens `path` while we hold it, sharing everything it
// can: true when its open succeeds.
bool OthersCanOpen(const std::string& path, DWORD access) {
  const HANDLE other = CreateFileW(Widen(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << path;
    return false;
  }
  CloseHandle(other);
  return true;
}

// The bitmap being read and the icon being written are opened with share mode 0: no other
// program can read or change them until we let go.
TEST(FileSystemOnWindows, OpensTheBitmapAndTheTemporaryIconExclusively) {
  TestFolder folder;
  const std::string bitmap = folder.WriteBitmap("a.bmp", 4, 4);
  {
    const std::unique_ptr<ReadableFile> reading = DefaultFileSystem().OpenRead(bitmap);
    ASSERT_NE(reading, nullptr);
    EXPECT_FALSE(OthersCanOpen(bitmap, GENERIC_READ));
    EXPECT_FALSE(OthersCanOpen(bitmap, GENERIC_WRITE));
  }
  EXPECT_TRUE(OthersCanOpen(bitmap, GENERIC_READ | GENERIC_WRITE)) << "closed with its object";

  const std::unique_ptr<WritableFile> writing =
      DefaultFileSystem().CreateReplacing(folder.File("a.ico"));
  ASSERT_NE(writing, nullptr);
  const std::vector<std::string> names = FilesIn(folder.Path());
  ASSERT_EQ(names.size(), 2u) << "the bitmap and the temporary icon";
  const std::string temporary = folder.File(names[0] == "a.bmp" ? names[1] : names[0]);
  EXPECT_FALSE(OthersCanOpen(temporary, GENERIC_READ));
  EXPECT_FALSE(OthersCanOpen(temporary, GENERIC_WRITE));
  ASSERT_TRUE(writing->Write("icon", 4));
  ASSERT_TRUE(writing->Commit());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"a.bmp", "a.ico"}));
  EXPECT_TRUE(OthersCanOpen(folder.File("a.ico"), GENERIC_READ | GENERIC_WRITE));
}

// Bytes that are not UTF-8 (here a Chinese character cut short) have no UTF-16 form. The
// reader says it cannot open such a file, and the job reports the write with its own text.
TEST(FileSystemOnWindows, APathWithoutAWindowsFormIsRefusedNotThrown) {
  TestFolder folder;
  const std::string cut = folder.File("\xE5\x9B");  // the first two of the three bytes of 图
  RecordingHost readerHost;
  RecordingHost dialogHost;
  CIconBuilder builder(readerHost);
  EXPECT_EQ(builder.LoadBitmapFile(cut), nullptr);
  EXPECT_EQ(readerHost.messages,
            (std::vector<ShownMessage>{{texts::kOpenFileError, cut, MessageKind::Plain}}));

  IconSet set;
  ConversionJobMembers members;
  members.m_iconSet = &set;
  members.m_path = folder.WriteBitmap("a.bmp", 4, 4);
  IconRecipe recipe;
  recipe.sizes = {16};
  recipe.depth = 8;
  recipe.fit = FitMode::Crop;
  EXPECT_EQ(RunConversionJob(recipe, members, builder, dialogHost, cut + ".ico"),
            JobResult::Stopped);
  EXPECT_EQ(members.m_writeResult, IconWriteStatus::CreateFailed);
  EXPECT_EQ(dialogHost.messages,
            (std::vector<ShownMessage>{{"图标已保存，发生错误!\n恢复参数是:0", texts::kErrorCaption,
                                        MessageKind::Error}}));
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"a.bmp"});
}

}  // namespace
}  // namespace orvalen::test
