// The engine's file layer on Windows: a path that has no Windows form is refused as a file
// that cannot be opened, never thrown.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/wide_text.h"
#include "engine/conversion_job.h"
#include "engine/file_system.h"
#include "engine/texts.h"
#include "tests/unit/recording_host.h"
#include "tests/win/test_files.h"

namespace orvalen::test {
namespace {

// Bytes that are not UTF-8 (here a Chinese character cut short) have no UTF-16 form. The
// reader says it cannot open such a file, and the job reports the write with its own text.
TEST(FileSystemOnWindows, APathWithoutAWindowsFormIsRefusedNotThrown) {
  TestFolder folder;
  const std::string cut = folder.File("\xE5\x9B");  // the first two of the three bytes of 图
  RecordingHost readerHost;
  RecordingHost dialogHost;
  CIconBuilder builder(readerHost);
  EXPECT_EQ(builder.LoadBitmapFile(cut), nullptr);
  EXPECT_EQ(readerHost.messages, (std::vector<ShownMessage>{{texts::kOpenFileError, cut, MessageKind::Plain}}));

  IconSet set;
  ConversionJobMembers members;
  members.m_iconSet = &set;
  members.m_path = folder.WriteBitmap("a.bmp", 4, 4);
  JobControls controls;
  controls.size16 = true;
  EXPECT_EQ(RunConversionJob(controls, members, builder, dialogHost, cut + ".ico"), kEndCancelled);
  EXPECT_EQ(members.m_writeResult, kWriteCreateFailed);
  EXPECT_EQ(dialogHost.messages, (std::vector<ShownMessage>{{"图标已保存，发生错误!\n恢复参数是:0", texts::kErrorCaption,
                                                              MessageKind::Error}}));
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"a.bmp"});
}

}  // namespace
}  // namespace orvalen::test
