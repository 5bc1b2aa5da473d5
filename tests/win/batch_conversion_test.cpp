// The batch: the main window converts its selected rows through the real options dialog,
// and the list, the status line and the icon files show how it went.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "convert/error_texts.h"
#include "convert/texts.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/win/case_name.h"
#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/test_files.h"
#include "win/framework/list_control.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// Row names, each with its selection: "a.bmp" or "a.bmp*" when selected.
std::vector<std::wstring> RowsWithSelection(HWND main) {
  const ListControl list = ListOf(main);
  std::vector<std::wstring> rows;
  for (int row = 0; row < list.ItemCount(); ++row) {
    rows.push_back(list.ItemText(row, 0) + (list.IsSelected(row) ? L"*" : L""));
  }
  return rows;
}

void SetDepth(HWND options, int position) {
  SendDlgItemMessageW(options, IDC_DEPTH, TBM_SETPOS, TRUE, position);
}

class BatchTest : public MainDialogTest {
 protected:
  void Convert(HWND main) { PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT, 0); }
  // The first step: the bitmaps go into the list, all selected, and Enter's command starts
  // the batch.
  DialogScript& StartBatch(const std::vector<std::string>& bitmaps) {
    return script.OnDialog([this, bitmaps](HWND dialog) {
      main = dialog;
      AddSelected(main, bitmaps);
      Convert(main);
    });
  }
  std::wstring Status(HWND main) { return ItemText(main, IDC_STATUS); }

  TestFolder folder;
  HWND main = nullptr;
};

// The colour and depth of one run are the next run's start; a skipped row stays,
// deselected, and the status line keeps the text of the last converted row.
TEST_F(BatchTest, SingleImageSkipInTheMiddle) {
  const std::vector<std::string> bitmaps = {folder.WriteBitmap("a.bmp", 20, 20),
                                            folder.WriteBitmap("b.bmp", 20, 20),
                                            folder.WriteBitmap("c.bmp", 20, 20)};
  StartBatch(bitmaps)
      .OnDialog([&](HWND options) {
        EXPECT_EQ(ItemText(options, IDC_RED), L"0");
        EXPECT_EQ(SendDlgItemMessageW(options, IDC_DEPTH, TBM_GETPOS, 0, 0), 1);
        SetDlgItemTextW(options, IDC_RED, L"7");
        SetDepth(options, 3);
        Click(options, IDC_CONVERT);
      })
      .OnDialog([&](HWND options) {
        EXPECT_EQ(Status(main), L"图标 a.bmp 已保存...");
        EXPECT_EQ(ItemText(options, IDC_RED), L"7");
        EXPECT_EQ(SendDlgItemMessageW(options, IDC_DEPTH, TBM_GETPOS, 0, 0), 3);
        Click(options, IDC_SKIP);
      })
      .OnDialog([&](HWND options) {
        EXPECT_EQ(Status(main), L"图标 a.bmp 已保存...");
        Click(options, IDC_CONVERT);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{L"b.bmp"});
        EXPECT_EQ(Status(main), L"图标 c.bmp 已保存...");
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("a.ico")), (std::vector<IconEntry>{{48, 48, 24}}));
  EXPECT_EQ(ReadIconEntries(folder.File("c.ico")), (std::vector<IconEntry>{{48, 48, 24}}));
  EXPECT_FALSE(FileExists(folder.File("b.ico")));
}

TEST_F(BatchTest, CancelInTheMiddleEndsTheBatchWithTheErrorStatus) {
  const std::vector<std::string> bitmaps = {folder.WriteBitmap("a.bmp", 16, 16),
                                            folder.WriteBitmap("b.bmp", 16, 16),
                                            folder.WriteBitmap("c.bmp", 16, 16)};
  StartBatch(bitmaps)
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .OnDialog([&](HWND options) { Click(options, IDCANCEL); })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), (std::vector<std::wstring>{L"b.bmp*", L"c.bmp*"}));
        EXPECT_EQ(Status(main), Widen(texts::kConversionFailed));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"a.bmp", "a.ico", "b.bmp", "c.bmp"}));
}

// logo.bmp and logo.png both make logo.ico: the second is refused with the engine's
// refusal, captioned with its path, the batch stops at its row, and logo.ico keeps the first.
TEST_F(BatchTest, AnIconWrittenEarlierInTheBatchIsNotReplaced) {
  RgbaImage picture(32, 32);
  std::fill(picture.Pixels().begin(), picture.Pixels().end(), 0xFF);
  const std::vector<std::string> pictures = {folder.WriteBitmap("logo.bmp", 16, 16),
                                             folder.Write("logo.png", EncodePng(picture))};
  StartBatch(pictures)
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), Widen(pictures[1]));
        EXPECT_EQ(ItemText(box, kMessageBoxText), Widen(RefusalText(Refusal::TargetTaken)));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{L"logo.png*"});
        EXPECT_EQ(Status(main), Widen(texts::kConversionFailed));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("logo.ico")), (std::vector<IconEntry>{{16, 16, 8}}));
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"logo.bmp", "logo.ico", "logo.png"}));
}

// A row whose file has gone ends the batch there: no dialog, no message, no status.
TEST_F(BatchTest, MissingFileEndsTheBatchSilently) {
  const std::vector<std::string> bitmaps = {folder.WriteBitmap("a.bmp", 16, 16),
                                            folder.WriteBitmap("b.bmp", 16, 16)};
  std::wstring statusBefore;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        AddSelected(main, bitmaps);
        DeleteFileW(Widen(bitmaps[0]).c_str());
        statusBefore = Status(main);
        Convert(main);
      })
      .Then([&](HWND) {
        EXPECT_EQ(GetActiveWindow(), main) << "a dialog or message came up";
        EXPECT_EQ(RowsWithSelection(main), (std::vector<std::wstring>{L"a.bmp*", L"b.bmp*"}));
        EXPECT_EQ(Status(main), statusBefore);
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"b.bmp"});
}

TEST_F(BatchTest, NothingSelectedIsReportedAndChangesNothing) {
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        DropFiles(main, {Widen(folder.WriteBitmap("a.bmp", 16, 16))});
        Convert(main);
      })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), L"转换");
        EXPECT_EQ(ItemText(box, kMessageBoxText), L"无图像在列表中!");
        EXPECT_EQ(GetWindow(box, GW_OWNER), main);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{L"a.bmp"});
        Quit(main);
      });
  RunMainDialog();
}

// An unreadable bitmap gets the reader's message; its row is passed over like a skip and
// the batch goes on. The main window takes no command while the message is up: it is
// disabled before the options dialog that reads the bitmap exists.
TEST_F(BatchTest, UnreadableRowIsSkippedAndTheBatchGoesOn) {
  const std::vector<std::uint8_t> good =
      MakeBitmap(4, 4, 24, std::vector<std::uint32_t>(16, 0x102030));
  const std::vector<std::string> bitmaps = {
      folder.Write("bad.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)),
      folder.WriteBitmap("b.bmp", 16, 16), folder.WriteBitmap("c.bmp", 16, 16)};
  StartBatch(bitmaps)
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), Widen(bitmaps[0]));
        EXPECT_FALSE(IsWindowEnabled(main)) << "the main window answers under the reader's message";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .OnDialog([&](HWND options) {
        EXPECT_EQ(WindowText(options), L"图标转换");
        Click(options, IDC_CONVERT);
      })
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .Then([&](HWND) {
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{L"bad.bmp"});
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"b.bmp", "b.ico", "bad.bmp", "c.bmp", "c.ico"}));
}

bool MultiImageChecked(HWND main) {
  return (GetMenuState(GetMenu(main), ID_BITMAP_MULTI_RESOURCE, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Ctrl+M switches to one icon for the batch: three bitmaps, each at its own size and depth,
// become the three images of multi_resource_icon.ico beside the last one.
TEST_F(BatchTest, MultiImageBatchOfThreeWritesOneIcon) {
  const std::vector<std::string> bitmaps = {folder.WriteBitmap("a.bmp", 16, 16),
                                            folder.WriteBitmap("b.bmp", 32, 32),
                                            folder.WriteBitmap("c.bmp", 60, 40)};
  std::optional<HoldControl> control;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        EXPECT_FALSE(MultiImageChecked(main));
        control.emplace();
        PressKey(List(main), 'M');
      })
      .Then([&](HWND) {  // the key's messages have been handled
        control.reset();
        AddSelected(main, bitmaps);
        Convert(main);
      })
      .OnDialog([&](HWND options) {
        EXPECT_TRUE(MultiImageChecked(main));
        SetDepth(options, 0);
        Click(options, IDC_CONVERT);
      })
      .OnDialog([&](HWND options) {
        EXPECT_FALSE(FileExists(folder.File("multi_resource_icon.ico")));
        EXPECT_EQ(Status(main), L"图标保存为: multi_resource_icon.ico");
        SetDepth(options, 1);
        Click(options, IDC_CONVERT);
      })
      .OnDialog([&](HWND options) {
        SetDepth(options, 3);
        Click(options, IDC_CONVERT);
      })
      .Then([&](HWND) {
        EXPECT_TRUE(RowsWithSelection(main).empty());
        EXPECT_EQ(Status(main), L"图标保存为: multi_resource_icon.ico");
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("multi_resource_icon.ico")),
            (std::vector<IconEntry>{{16, 16, 4}, {32, 32, 8}, {48, 48, 24}}));
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "multi_resource_icon.ico"}));
}

// What the user does at each dialog or message of a multi-image batch.
enum class Answer { Convert, Skip, Cancel, CloseReaderMessage, CloseWriteError };

struct MultiImageEndCase {
  const char* name;
  std::vector<Answer> answers;  // a.bmp (16x16), b.bmp (32x32), c.bmp (20x20) in turn
  bool lastUnreadable;          // c.bmp cannot be read
  bool iconBlocked;             // a folder stands where the icon goes
  std::vector<std::wstring> rowsAfter;
  const wchar_t* statusAfter;
  std::vector<IconEntry> icon;  // empty: no icon
};

class MultiImageBatchEnd : public BatchTest,
                           public testing::WithParamInterface<MultiImageEndCase> {};

// However a multi-image batch ends, the images converted so far are written, in batch
// order; when that write fails, their rows come back, selected, for another try.
TEST_P(MultiImageBatchEnd, WritesWhatWasConvertedOrGivesTheRowsBack) {
  const MultiImageEndCase& c = GetParam();
  const std::vector<std::uint8_t> bad(20, 'x');
  const std::vector<std::string> bitmaps = {
      folder.WriteBitmap("a.bmp", 16, 16), folder.WriteBitmap("b.bmp", 32, 32),
      c.lastUnreadable ? folder.Write("c.bmp", bad) : folder.WriteBitmap("c.bmp", 20, 20)};
  if (c.iconBlocked) {
    ASSERT_TRUE(CreateDirectoryW(Widen(folder.File("multi_resource_icon.ico")).c_str(), nullptr));
  }
  script.OnDialog([&](HWND dialog) {
    main = dialog;
    // The mode's command switches it on, off and on again; the check mark follows.
    SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
    SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
    EXPECT_FALSE(MultiImageChecked(main));
    SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
    EXPECT_TRUE(MultiImageChecked(main));
    AddSelected(main, bitmaps);
    Convert(main);
  });
  for (const Answer answer : c.answers) {
    script.OnDialog([&, answer](HWND dialog) {
      switch (answer) {
        case Answer::Convert: Click(dialog, IDC_CONVERT); return;
        case Answer::Skip: Click(dialog, IDC_SKIP); return;
        case Answer::Cancel: Click(dialog, IDCANCEL); return;
        case Answer::CloseReaderMessage: EXPECT_EQ(WindowText(dialog), Widen(bitmaps[2])); break;
        case Answer::CloseWriteError:
          EXPECT_EQ(WindowText(dialog), L"错误");
          EXPECT_EQ(ItemText(dialog, kMessageBoxText),
                    L"图标已保存，发生错误!\n恢复参数是:0\n如果你认为这是一个错误，请报告给我们.");
          break;
      }
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  script.Then([&](HWND) {
    EXPECT_EQ(RowsWithSelection(main), c.rowsAfter);
    EXPECT_EQ(Status(main), c.statusAfter);
    EXPECT_EQ(GetActiveWindow(), main) << "the main window has the keyboard back";
    Quit(main);
  });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("multi_resource_icon.ico")), c.icon);
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "multi_resource_icon.ico"}))
      << "nothing else is written";
}

constexpr wchar_t kSaved[] = L"图标保存为: multi_resource_icon.ico";
constexpr wchar_t kFailed[] = L"转换操作时发生错误!";
using enum Answer;

INSTANTIATE_TEST_SUITE_P(
    Ends, MultiImageBatchEnd,
    testing::Values(MultiImageEndCase{"LastRowSkipped",
                                      {Convert, Convert, Skip},
                                      false,
                                      false,
                                      {L"c.bmp"},
                                      kSaved,
                                      {{16, 16, 8}, {32, 32, 8}}},
                    MultiImageEndCase{"LastRowUnreadable",
                                      {Convert, Convert, CloseReaderMessage},
                                      true,
                                      false,
                                      {L"c.bmp"},
                                      kSaved,
                                      {{16, 16, 8}, {32, 32, 8}}},
                    MultiImageEndCase{"CancelAfterOneConvert",
                                      {Convert, Cancel},
                                      false,
                                      false,
                                      {L"b.bmp*", L"c.bmp*"},
                                      kSaved,
                                      {{16, 16, 8}}},
                    MultiImageEndCase{"WriteFailsAtTheLastRow",
                                      {Convert, Convert, Convert, CloseWriteError},
                                      false,
                                      true,
                                      {L"a.bmp*", L"b.bmp*", L"c.bmp*"},
                                      kFailed,
                                      {}},
                    MultiImageEndCase{"WriteFailsAfterTheLastRowIsSkipped",
                                      {Convert, Convert, Skip, CloseWriteError},
                                      false,
                                      true,
                                      {L"c.bmp", L"a.bmp*", L"b.bmp*"},
                                      kFailed,
                                      {}}),
    CaseName<MultiImageEndCase>);

// A bitmap of a Unicode name, in a folder of one, converts beside itself.
TEST_F(BatchTest, UnicodeNamesConvert) {
  std::string bitmap;
  try {
    CreateDirectoryW(Widen(folder.File("图片")).c_str(), nullptr);
    bitmap = folder.WriteBitmap("图片\\ü😀.bmp", 16, 16);
  } catch (const std::exception&) {
    GTEST_SKIP() << "this system cannot hold a file of a Chinese name (Wine takes file names "
                    "in the host's locale, and no UTF-8 locale is set up)";
  }
  StartBatch({bitmap})
      .OnDialog([&](HWND options) {
        EXPECT_EQ(ItemText(options, IDC_BITMAP_INFO), L"X:16\nY:16\nBPP:24");
        Click(options, IDC_CONVERT);
      })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), L"图标 ü😀.bmp 已保存...");
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("图片\\ü😀.ico")), (std::vector<IconEntry>{{16, 16, 8}}));
}

// A bitmap whose name has no extension, added through the file dialog's "all files"
// filter, gets ".ico" added to its name.
TEST_F(BatchTest, NameWithoutAnExtensionGetsIcoAdded) {
  std::string bitmap;
  try {
    bitmap = folder.WriteBitmap("图片", 16, 16);
  } catch (const std::exception&) {
    GTEST_SKIP() << "this system cannot hold a file of a Chinese name";
  }
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        shell.fileDialogAnswer = ChosenFiles({Widen(bitmap)});
        SendMessageW(main, WM_COMMAND, ID_FILE_ADD_IMAGES, 0);
        SendMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
        Convert(main);
      })
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), L"图标 图片 已保存...");
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"图片", "图片.ico"}));
  EXPECT_EQ(ReadIconEntries(folder.File("图片.ico")), (std::vector<IconEntry>{{16, 16, 8}}));
}

// A multi-image batch is not limited to three rows; the icon holds the converted bitmaps
// alone, in batch order.
TEST_F(BatchTest, MultiImageBatchOfFourWithOneSkippedHoldsTheThreeConverted) {
  const std::vector<std::string> bitmaps = {
      folder.WriteBitmap("a.bmp", 16, 16), folder.WriteBitmap("b.bmp", 16, 16),
      folder.WriteBitmap("c.bmp", 32, 32), folder.WriteBitmap("d.bmp", 20, 20)};
  script.OnDialog([&](HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
    main = dialog;
    AddSelected(main, bitmaps);
    Convert(main);
  });
  script.OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .OnDialog([&](HWND options) { Click(options, IDC_SKIP); })
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .OnDialog([&](HWND options) { Click(options, IDC_CONVERT); })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{L"b.bmp"});
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(ReadIconEntries(folder.File("multi_resource_icon.ico")),
            (std::vector<IconEntry>{{16, 16, 8}, {32, 32, 8}, {48, 48, 8}}));
}

struct NotBitmapCase {
  const char* name;
  const wchar_t* source;  // a real picture that is no bitmap
  const char* copy;       // its name in the batch's folder
  bool multiImage;
};

class ClassicRoadRefuses : public BatchTest, public testing::WithParamInterface<NotBitmapCase> {};

// The classic road converts bitmaps alone: an icon, a JPEG or a GIF gets the reader's one
// message, captioned with its path, and no options dialog; its row is passed over and the
// batch goes on, in either mode.
TEST_P(ClassicRoadRefuses, APictureThatIsNoBitmapWithTheReadersMessage) {
  const NotBitmapCase& c = GetParam();
  const std::string picture = folder.File(c.copy);
  ASSERT_TRUE(CopyFileW(c.source, Widen(picture).c_str(), FALSE));
  const std::vector<std::string> pictures = {picture, folder.WriteBitmap("b.bmp", 16, 16)};
  script.OnDialog([&](HWND dialog) {
    main = dialog;
    if (c.multiImage) SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
    AddSelected(main, pictures);
    Convert(main);
  });
  script
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), Widen(picture));
        EXPECT_EQ(ItemText(box, kMessageBoxText), L"不是认可的位图格式文件");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .OnDialog([&](HWND options) {
        EXPECT_EQ(WindowText(options), L"图标转换") << "one message, then the next bitmap";
        Click(options, IDC_CONVERT);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(main), std::vector<std::wstring>{Widen(c.copy)});
        Quit(main);
      });
  RunMainDialog();
  const std::string icon = c.multiImage ? "multi_resource_icon.ico" : "b.ico";
  EXPECT_EQ(ReadIconEntries(folder.File(icon)), (std::vector<IconEntry>{{16, 16, 8}}));
  EXPECT_EQ(FilesIn(folder.Path()).size(), 3u) << "nothing made of the picture";
}

#define ORVALEN_TEST_PICTURE(name) L"" ORVALEN_WIN_TEST_DATA "/" name
INSTANTIATE_TEST_SUITE_P(
    Pictures, ClassicRoadRefuses,
    testing::Values(NotBitmapCase{"Icon", ORVALEN_APP_ICON, "old.ico", false},
                    NotBitmapCase{"IconInAMultiImageBatch", ORVALEN_APP_ICON, "old.ico", true},
                    NotBitmapCase{"Jpeg", ORVALEN_TEST_PICTURE("baseline-420.jpg"), "photo.jpg",
                                  false},
                    NotBitmapCase{"Gif", ORVALEN_TEST_PICTURE("animated.gif"), "anim.gif", false},
                    NotBitmapCase{"GifInAMultiImageBatch", ORVALEN_TEST_PICTURE("animated.gif"),
                                  "anim.gif", true}),
    CaseName<NotBitmapCase>);

}  // namespace
}  // namespace orvalen::test
