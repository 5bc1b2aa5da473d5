// The bitmap list of the main window: adding through the file dialog (a recorded stand-in,
// and once the system's own) and by dropping, and the commands on the selection.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/win/case_name.h"
#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/test_files.h"
#include "win/app/bitmap_rows.h"
#include "win/framework/list_control.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

using Row = std::pair<std::wstring, std::wstring>;  // name, folder

// Reads every row top to bottom as a name and folder pair, so a test compares the whole list at
// once.
std::vector<Row> Rows(HWND main) {
  const ListControl list = ListOf(main);
  std::vector<Row> rows;
  for (int row = 0; row < list.ItemCount(); ++row) {
    rows.emplace_back(list.ItemText(row, kNameColumn), list.ItemText(row, kFolderColumn));
  }
  return rows;
}

// Walks the selection from the first row onward and stops when no further selected row is
// reported, so the indices come back in ascending order.
std::vector<int> SelectedRows(HWND main) {
  const ListControl list = ListOf(main);
  std::vector<int> rows;
  for (int row = list.NextSelected(-1); row != -1; row = list.NextSelected(row)) {
    rows.push_back(row);
  }
  return rows;
}

// Clears every row first, so the result is exactly `rows` whatever an earlier step left selected.
void SelectOnly(HWND main, const std::vector<int>& rows) {
  const ListControl list = ListOf(main);
  for (int row = 0; row < list.ItemCount(); ++row) {
    list.SetSelected(row, false);
  }
  for (const int row : rows) {
    list.SetSelected(row, true);
  }
}

// Sent, not posted, so the command has been handled when the call returns; a notification code of
// 0 is the one a menu gives.
void Command(HWND main, UINT id) { SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// Only the image index is asked for, so only `iImage` is filled in.
int RowImage(HWND main, int row) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageW(List(main), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

// Counting characters rather than stopping at a null keeps every separator in the filter; the
// caller passes the array size less one, so only the literal's own terminator is dropped.
std::wstring DoubleNullList(const wchar_t* texts, std::size_t count) {
  return std::wstring(texts, count);
}

TEST_F(MainDialogTest, FileDialogAddsInReverseOrderAndSkipsRowsAlreadyListed) {
  script.OnDialog([&](HWND main) {
    // The first entry is the folder and the rest are names in it; three chosen names come in
    // bottom-up, so c.bmp ends on top.
    shell.fileDialogAnswer = ChosenFiles({L"C:\\pics", L"a.bmp", L"b.bmp", L"c.bmp"});
    Command(main, ID_FILE_ADD_IMAGES);
    EXPECT_EQ(Rows(main),
              (std::vector<Row>{
                  {L"c.bmp", L"C:\\pics"}, {L"b.bmp", L"C:\\pics"}, {L"a.bmp", L"C:\\pics"}}));
    // Each new row shows image 0.
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(RowImage(main, row), 0) << "row " << row;
    }

    // Letter case makes another file; no extension test is made.
    shell.fileDialogAnswer = ChosenFiles({L"C:\\pics", L"b.bmp", L"B.bmp", L"notes.txt"});
    // Each later batch goes below the rows already listed, again in reverse: b.bmp, B.bmp and
    // notes.txt give notes.txt, then B.bmp, with b.bmp skipped as already listed.
    Command(main, ID_FILE_ADD_IMAGES);
    // A file in a drive's root, added twice: its folder keeps the backslash, and the
    // second time it is found.
    shell.fileDialogAnswer = ChosenFiles({L"C:\\root.bmp"});
    Command(main, ID_FILE_ADD_IMAGES);
    Command(main, ID_FILE_ADD_IMAGES);
    shell.fileDialogAnswer.reset();  // cancelled
    Command(main, ID_FILE_ADD_IMAGES);
    EXPECT_EQ(Rows(main), (std::vector<Row>{{L"c.bmp", L"C:\\pics"},
                                            {L"b.bmp", L"C:\\pics"},
                                            {L"a.bmp", L"C:\\pics"},
                                            {L"notes.txt", L"C:\\pics"},
                                            {L"B.bmp", L"C:\\pics"},
                                            {L"root.bmp", L"C:\\"}}));
    // Joining the root folder and the name adds no second backslash.
    EXPECT_EQ(RowPath(ListOf(main), 5), "C:\\root.bmp");

    // One request per command, the cancelled one included: five commands, five dialogs.
    ASSERT_EQ(shell.fileDialogs.size(), 5u);
    const FileDialogRequest& request = shell.fileDialogs[0];
    EXPECT_EQ(request.owner, main) << "the dialog disables the main window while it is open";
    EXPECT_EQ(request.flags, 0x81200u);  // explorer, multiple selection, existing files
    static constexpr wchar_t kFilter[] =
        L"Windows 位图 (*.bmp)\0*.bmp\0PNG 图像 (*.png)\0*.png\0图标 (*.ico)\0*.ico\0"
        L"JPEG 图像 (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0GIF 图像 (*.gif)\0*.gif\0"
        L"所有图像 (*.bmp;*.png;*.ico;*.jpg;*.jpeg;*.gif)\0*.bmp;*.png;*.ico;*.jpg;*.jpeg;*.gif\0"
        L"所有文件 (*.*)\0*.*\0";
    EXPECT_EQ(request.filter, DoubleNullList(kFilter, std::size(kFilter) - 1));
    // The first filter is selected when the window is new.
    EXPECT_EQ(request.filterIndex, 1u);
    EXPECT_EQ(request.title, L"添加图像");
    EXPECT_FALSE(request.hasDefaultExtension);
    EXPECT_FALSE(request.hasInitialName);
    Quit(main);
  });
  RunMainDialog();
}

// The filter chosen last, cancelled or not, is the one the dialog opens with next, for as
// long as the window lives.
TEST_F(MainDialogTest, FileDialogOpensWithTheFilterUsedLast) {
  script.OnDialog([&](HWND main) {
    // The first dialog still opens on filter 1; choosing 2 there decides where the second opens.
    shell.fileDialogFilterChosen = 2;  // PNG
    shell.fileDialogAnswer = ChosenFiles({L"C:\\pics\\logo.png"});
    Command(main, ID_FILE_ADD_IMAGES);
    shell.fileDialogFilterChosen = 3;  // every picture, then cancelled
    shell.fileDialogAnswer.reset();
    Command(main, ID_FILE_ADD_IMAGES);
    // With no answer either, this third dialog is cancelled too; only its opening filter is
    // checked.
    shell.fileDialogFilterChosen.reset();
    Command(main, ID_FILE_ADD_IMAGES);
    ASSERT_EQ(shell.fileDialogs.size(), 3u);
    EXPECT_EQ(shell.fileDialogs[0].filterIndex, 1u);
    EXPECT_EQ(shell.fileDialogs[1].filterIndex, 2u);
    EXPECT_EQ(shell.fileDialogs[2].filterIndex, 3u);
    // Only the first dialog was answered, so one row.
    EXPECT_EQ(Rows(main), (std::vector<Row>{{L"logo.png", L"C:\\pics"}}));
    Quit(main);
  });
  RunMainDialog();
}

// Only names ending in "bmp", "png", "ico", "jpg", "jpeg" or "gif" in any letter case come
// in, dots or not; a Unicode name keeps every character; a name dropped twice gives one row.
// The last row is scrolled to.
TEST_F(MainDialogTest, DropAddsPictureNamesInReverseOrderAndShowsTheLastRow) {
  script.OnDialog([&](HWND main) {
    DropFiles(main,
              {L"C:\\d\\picture.BMP", L"C:\\d\\notes.txt", L"C:\\d\\xbmp", L"C:\\d\\图片ü😀.bmp",
               L"C:\\d\\picture.BMP", L"C:\\d\\bmp.txt", L"C:\\d\\logo.PnG", L"C:\\d\\photo.jpg",
               L"C:\\d\\png.gif", L"C:\\d\\old.ICO", L"C:\\d\\scan.JPEG", L"C:\\d\\scan.tif",
               L"C:\\d\\ico.cur", L"C:\\d\\jpeg.jpe"});
    // Reversed, the list begins with jpeg.jpe, ico.cur and scan.tif, all turned away; the later
    // picture.BMP comes in first, so the earlier one is the duplicate dropped.
    EXPECT_EQ(Rows(main), (std::vector<Row>{{L"scan.JPEG", L"C:\\d"},
                                            {L"old.ICO", L"C:\\d"},
                                            {L"png.gif", L"C:\\d"},
                                            {L"photo.jpg", L"C:\\d"},
                                            {L"logo.PnG", L"C:\\d"},
                                            {L"picture.BMP", L"C:\\d"},
                                            {L"图片ü😀.bmp", L"C:\\d"},
                                            {L"xbmp", L"C:\\d"}}));
    // The Unicode name is read back as a narrow path with every character intact.
    EXPECT_EQ(RowPath(ListOf(main), 6), "C:\\d\\图片ü😀.bmp");

    std::vector<std::wstring> many;
    for (int i = 0; i < 40; ++i) {
      many.push_back(L"C:\\many\\" + std::to_wstring(i) + L".bmp");
    }
    DropFiles(main, many);
    // Eight rows from the first drop plus forty give 48, so the last index is 47.
    const int last = ListOf(main).ItemCount() - 1;
    ASSERT_EQ(last, 47);
    // A top index above 0 shows the list has scrolled.
    EXPECT_GT(SendMessageW(List(main), LVM_GETTOPINDEX, 0, 0), 0);
    // LVM_GETITEMRECT reads the part to measure from `left`, so it is set before the call.
    RECT item{LVIR_BOUNDS, 0, 0, 0};
    RECT client{};
    SendMessageW(List(main), LVM_GETITEMRECT, static_cast<WPARAM>(last),
                 reinterpret_cast<LPARAM>(&item));
    GetClientRect(List(main), &client);
    EXPECT_LE(item.bottom, client.bottom) << "the last row is not in view";
    Quit(main);
  });
  RunMainDialog();
}

// A selection far longer than a path fits the file dialog's buffer, and a dropped name
// longer than a path is read whole.
TEST_F(MainDialogTest, LargeSelectionsAndLongDroppedNamesComeInWhole) {
  script.OnDialog([&](HWND main) {
    std::vector<std::wstring> answer = {L"C:\\large"};
    // A hundred names of about thirty characters each make a selection well beyond 260 characters.
    for (int i = 0; i < 100; ++i) {
      answer.push_back(L"a-rather-long-bitmap-name-" + std::to_wstring(i) + L".bmp");
    }
    shell.fileDialogAnswer = ChosenFiles(answer);
    Command(main, ID_FILE_ADD_IMAGES);
    ASSERT_EQ(Rows(main).size(), 100u);
    // Reverse order puts the last chosen name, number 99, in row 0.
    EXPECT_EQ(Rows(main)[0], (Row{L"a-rather-long-bitmap-name-99.bmp", L"C:\\large"}));

    // Over 300 characters, longer than a 260-character path.
    const std::wstring longName = L"C:\\d\\" + std::wstring(300, L'n') + L".bmp";
    DropFiles(main, {longName});
    // The drop appends below the hundred existing rows, so the long name is row 100.
    EXPECT_EQ(RowPath(ListOf(main), 100), Narrow(longName));
    Quit(main);
  });
  RunMainDialog();
}

// One run of a selection command: how many rows to drop, which to select, the command, and the
// names and selection expected afterwards.
struct SelectionCase {
  const char* name;
  int rows;
  std::vector<int> selected;
  UINT command;
  std::vector<std::wstring> rowsAfter;  // names, top to bottom
  std::vector<int> selectedAfter;
};

class ListSelection : public MainDialogTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(ListSelection, ActsOnTheSelectedRows) {
  const SelectionCase& c = GetParam();
  script.OnDialog([&](HWND main) {
    std::vector<std::wstring> names;
    // Dropped from the highest number down, the reversal puts 0.bmp at row 0, so each row's index
    // matches its file's number.
    for (int i = c.rows - 1; i >= 0; --i) {  // the drop appends them in reverse
      names.push_back(L"C:\\s\\" + std::to_wstring(i) + L".bmp");
    }
    DropFiles(main, names);
    SelectOnly(main, c.selected);
    Command(main, c.command);
    std::vector<std::wstring> after;
    for (const Row& row : Rows(main)) {
      after.push_back(row.first);
    }
    EXPECT_EQ(after, c.rowsAfter);
    EXPECT_EQ(SelectedRows(main), c.selectedAfter);
    Quit(main);
  });
  RunMainDialog();
}

// Removing rows 1 and 3 of five leaves 0, 2 and 4 with nothing selected; Remove with no selection
// changes nothing; inverting {0, 2} of four gives {1, 3}; Select All selects every row whatever
// was selected before.
INSTANTIATE_TEST_SUITE_P(
    Commands, ListSelection,
    testing::Values(
        SelectionCase{"RemoveRowsOneAndThree",
                      5,
                      {1, 3},
                      ID_BITMAP_REMOVE,
                      {L"0.bmp", L"2.bmp", L"4.bmp"},
                      {}},
        SelectionCase{"RemoveNothingSelected", 2, {}, ID_BITMAP_REMOVE, {L"0.bmp", L"1.bmp"}, {}},
        SelectionCase{"InvertRowsZeroAndTwo",
                      4,
                      {0, 2},
                      ID_BITMAP_INVERT_SELECTION,
                      {L"0.bmp", L"1.bmp", L"2.bmp", L"3.bmp"},
                      {1, 3}},
        SelectionCase{
            "SelectAll", 3, {1}, ID_BITMAP_SELECT_ALL, {L"0.bmp", L"1.bmp", L"2.bmp"}, {0, 1, 2}}),
    CaseName<SelectionCase>);

TEST_F(MainDialogTest, PropertiesShowTheUpperSelectedRowOnly) {
  script.OnDialog([&](HWND main) {
    // Reversed by the drop, top.bmp is row 0, middle.bmp row 1 and last.bmp row 2.
    DropFiles(main, {L"C:\\p\\last.bmp", L"C:\\p\\middle.bmp", L"C:\\top.bmp"});
    SelectOnly(main, {});
    Command(main, ID_BITMAP_PROPERTIES);
    // With no row selected, nothing is executed.
    EXPECT_TRUE(shell.executed.empty());

    // Rows 0 and 1 are selected, but only row 0's file is shown.
    SelectOnly(main, {0, 1});
    Command(main, ID_BITMAP_PROPERTIES);
    ASSERT_EQ(shell.executed.size(), 1u);
    const ExecuteRequest& request = shell.executed[0];
    EXPECT_EQ(request.file, L"C:\\top.bmp");  // a root folder: one backslash
    EXPECT_EQ(request.verb, L"properties");
    EXPECT_EQ(request.mask, 0x44Cu);  // invoke the ID list, keep the process, no error UI
    EXPECT_EQ(request.owner, main);
    EXPECT_EQ(request.show, SW_HIDE);
    EXPECT_FALSE(request.hasParameters);
    EXPECT_FALSE(request.hasDirectory);
    Quit(main);
  });
  RunMainDialog();
}

// The system's file dialog, driven as a user would: the folder typed and opened, then two
// names typed at once.
// The file name box: the dialog's one visible edit control.
HWND FileNameBox(HWND fileDialog) {
  HWND found = nullptr;
  EnumChildWindows(
      fileDialog,
      [](HWND child, LPARAM result) -> BOOL {
        // A 16-character buffer holds any class name up to 15 characters, enough for the
        // comparison with "Edit".
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(child)) {
          *reinterpret_cast<HWND*>(result) = child;
          // Returning FALSE ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  // Stays null when no visible edit control is found.
  return found;
}

TEST_F(MainDialogTest, SystemFileDialogAddsTheChosenFiles) {
  TestFolder folder;
  folder.WriteBitmap("a.bmp", 4, 4);
  folder.WriteBitmap("b.bmp", 4, 4);
  shell.useSystemFileDialog = true;
  HWND main = nullptr;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        // Posted, not sent: the step returns and the file dialog's modal loop can start, where the
        // next OnDialog step runs.
        PostMessageW(dialog, WM_COMMAND, ID_FILE_ADD_IMAGES, 0);
      })
      .OnDialog([&](HWND fileDialog) {
        EXPECT_EQ(WindowText(fileDialog), L"添加图像");
        EXPECT_EQ(GetWindow(fileDialog, GW_OWNER), main);
        // The main window stays disabled while the file dialog is open.
        EXPECT_FALSE(IsWindowEnabled(main));
        const HWND box = FileNameBox(fileDialog);
        ASSERT_NE(box, nullptr);
        // A folder typed in the name box and confirmed with OK moves the dialog into that folder
        // rather than closing it.
        SetWindowTextW(box, Widen(folder.Path()).c_str());
        SendMessageW(fileDialog, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND fileDialog) {
        // Two quoted names in the box choose both files at once.
        SetWindowTextW(FileNameBox(fileDialog), L"\"a.bmp\" \"b.bmp\"");
        // Posted, so this step returns before OK closes the dialog, and the next step runs after
        // that.
        PostMessageW(fileDialog, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND fileDialog) {
        EXPECT_FALSE(IsWindow(fileDialog));
        EXPECT_TRUE(IsWindowEnabled(main));
        const std::wstring where = Widen(folder.Path());
        std::vector<Row> rows = Rows(main);
        // Sorted, so the check does not rest on the order the system dialog gives the two names.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<Row>{{L"a.bmp", where}, {L"b.bmp", where}}));
        Quit(main);
      });
  RunMainDialog();
}

}  // namespace
}  // namespace orvalen::test
