// Taking icons apart from the main window: the context menu offers it for a selection that
// holds an icon; a folder dialog (recorded, and once the system's own) says where; each image
// becomes a PNG file there; an existing file is replaced only when the user says so; an icon
// that cannot be read gets one box and the others go on. The icon is the program's own,
// eleven images of 8 and 32 bits, the largest a PNG.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/png_reader.h"
#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/menu_reader.h"
#include "tests/win/test_files.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// The images of the program's icon, as files named after "app.ico", sorted.
const std::vector<std::string> kAppImages = {
    "app-16x16-32.png",   "app-16x16-8.png",  "app-20x20-32.png", "app-24x24-32.png",
    "app-256x256-32.png", "app-32x32-32.png", "app-32x32-8.png",  "app-40x40-32.png",
    "app-48x48-32.png",   "app-48x48-8.png",  "app-64x64-32.png"};

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(Widen(path)), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExtractImagesTest : public MainDialogTest {
 protected:
  // The program's own icon, copied into the test's folder as `name`.
  std::string CopyAppIcon(const std::string& name) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(CopyFileW(ORVALEN_APP_ICON, Widen(path).c_str(), FALSE));
    return path;
  }
  void Extract(HWND main) { PostMessageW(main, WM_COMMAND, ID_BITMAP_EXTRACT_IMAGES, 0); }
  // The first step: the paths listed, all selected, and the command given.
  DialogScript& StartExtraction(const std::vector<std::string>& paths) {
    return script.OnDialog([this, paths](HWND dialog) {
      main = dialog;
      AddSelected(main, paths);
      Extract(main);
    });
  }
  // A new folder "out" in the test's folder, the folder dialog's answer.
  std::string ChooseNewFolder() {
    const std::string out = folder.File("out");
    EXPECT_TRUE(CreateDirectoryW(Widen(out).c_str(), nullptr));
    shell.folderAnswer = Widen(out);
    return out;
  }
  std::wstring Status(HWND main) { return ItemText(main, IDC_STATUS); }
  std::wstring Extracted(int count, const std::string& where) {
    return L"已提取 " + std::to_wstring(count) + L" 个图像到 " + Widen(where);
  }

  TestFolder folder;
  HWND main = nullptr;
};

// A right click on a row: it becomes the selection, and the list reports the click.
void RightClickRow(HWND main, int row) {
  RECT item{LVIR_LABEL, 0, 0, 0};
  SendMessageW(List(main), LVM_GETITEMRECT, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PostMessageW(List(main), WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(List(main), WM_RBUTTONUP, 0, at);
}

// Whether the open context menu's extract entry can be chosen; the menu is closed.
bool ExtractOffered() {
  const HWND popup = FindWindowW(L"#32768", nullptr);
  EXPECT_TRUE(IsShown(popup));
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  bool offered = false;
  for (const MenuEntry& entry : ReadMenu(menu)) {
    if (entry.command == ID_BITMAP_EXTRACT_IMAGES) {
      EXPECT_EQ(entry.text, L"提取图像...");
      offered = entry.enabled;
    }
  }
  EndMenu();
  return offered;
}

TEST_F(ExtractImagesTest, TheContextMenuOffersItForASelectedIconOnly) {
  script
      .OnDialog([&](HWND main) {
        DropFiles(main, {L"C:\\d\\a.bmp", L"C:\\d\\b.ICO"});  // b.ICO on top
        RightClickRow(main, 1);
      })
      .Then([&](HWND main) {
        EXPECT_FALSE(ExtractOffered()) << "a bitmap alone";
        RightClickRow(main, 0);
      })
      .Then([&](HWND main) {
        EXPECT_TRUE(ExtractOffered()) << "an icon";
        Quit(main);
      });
  RunMainDialog();
}

// The folder dialog opens on the first icon's folder, owned by the main window; the icon's
// images land in the folder chosen, each a PNG of its size; a bitmap in the selection is
// passed over, and every row stays.
TEST_F(ExtractImagesTest, EachImageBecomesAPngInTheChosenFolder) {
  const std::string icon = CopyAppIcon("app.ico");
  const std::string bitmap = folder.WriteBitmap("pic.bmp", 16, 16);
  const std::string out = ChooseNewFolder();
  StartExtraction({bitmap, icon}).Then([&](HWND) {
    ASSERT_EQ(shell.folderDialogs.size(), 1u);
    EXPECT_EQ(shell.folderDialogs[0].owner, main);
    EXPECT_EQ(shell.folderDialogs[0].title, L"选择保存图像的文件夹");
    EXPECT_EQ(shell.folderDialogs[0].start, Widen(folder.Path()));
    EXPECT_EQ(Status(main), Extracted(11, out));
    EXPECT_EQ(ListOf(main).ItemCount(), 2);
    Quit(main);
  });
  RunMainDialog();
  ASSERT_EQ(FilesIn(out), kAppImages);
  for (const std::string& name : kAppImages) {
    SCOPED_TRACE(name);
    const auto png = DecodePng(Bytes(folder.File("out\\" + name)));
    ASSERT_TRUE(png.has_value());
    const std::size_t x = name.find('x');
    EXPECT_EQ(std::to_string(png->Width()), name.substr(4, x - 4));
    EXPECT_EQ(png->Height(), png->Width());
  }
}

// A file in the way is named in the question: No keeps it and writes nothing of that icon;
// Yes replaces it. A cancelled folder dialog does nothing.
TEST_F(ExtractImagesTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string icon = CopyAppIcon("app.ico");
  const std::string kept = folder.Write("app-16x16-8.png", {'k', 'e', 'e', 'p'});
  StartExtraction({icon})  // the folder dialog cancelled
      .Then([&](HWND) {
        EXPECT_EQ(shell.folderDialogs.size(), 1u);
        shell.folderAnswer = Widen(folder.Path());
        Extract(main);
      })
      .OnDialog([&](HWND question) {
        EXPECT_EQ(ItemText(question, IDC_REPLACE_TEXT), L"app-16x16-8.png 已存在。要替换它吗?");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(question, IDC_YES_TO_ALL))) << "one icon";
        Click(question, IDNO);
      })
      .Then([&](HWND) {
        EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"app-16x16-8.png", "app.ico"}));
        EXPECT_EQ(Status(main), Extracted(0, folder.Path()));
        Extract(main);
      })
      .OnDialog([&](HWND question) { Click(question, IDYES); })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), Extracted(11, folder.Path()));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()).size(), 12u);
  const auto replaced = DecodePng(Bytes(kept));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->Width(), 16u);
}

// With more icons to come the question offers Yes to all, which replaces the files in the
// way of every icon that follows without asking again.
TEST_F(ExtractImagesTest, YesToAllReplacesForTheIconsThatFollow) {
  const std::vector<std::string> icons = {CopyAppIcon("a.ico"), CopyAppIcon("b.ico")};
  const std::string out = ChooseNewFolder();
  folder.Write("out\\a-16x16-8.png", {'a'});
  folder.Write("out\\b-16x16-8.png", {'b'});
  StartExtraction(icons)
      .OnDialog([&](HWND question) {
        EXPECT_EQ(ItemText(question, IDC_REPLACE_TEXT), L"a-16x16-8.png 已存在。要替换它吗?");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(question, IDC_YES_TO_ALL)));
        Click(question, IDC_YES_TO_ALL);
      })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), Extracted(22, out));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(out).size(), 22u);
  EXPECT_GT(Bytes(folder.File("out\\b-16x16-8.png")).size(), 1u);
}

// A file that is no icon gets one box that names it and says why; the next icon is taken
// apart all the same.
TEST_F(ExtractImagesTest, AFileThatIsNoIconGetsOneBoxAndTheOthersGoOn) {
  const std::string icon = CopyAppIcon("app.ico");
  const std::string bad = folder.Write("bad.ico", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i'});
  const std::string out = ChooseNewFolder();
  StartExtraction({bad, icon})
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), L"bad.ico");
        EXPECT_EQ(ItemText(box, kMessageBoxText), L"bad.ico: 不是本程序认可的图标文件");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), Extracted(11, out));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(out), kAppImages);
}

// The first window of `className` inside `parent`, at any depth; null when there is none.
HWND FindDescendant(HWND parent, const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found;
  } search{className, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, s->className) != 0) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The system's folder dialog, as a user meets it: titled, it opens in the icon's folder,
// which shows its one folder (folders only); the folder's path typed and OK take it.
TEST_F(ExtractImagesTest, TheSystemsFolderDialogOpensInTheIconsFolder) {
  const std::string icon = CopyAppIcon("app.ico");
  const std::string out = folder.File("out");
  ASSERT_TRUE(CreateDirectoryW(Widen(out).c_str(), nullptr));
  shell.useSystemFolderDialog = true;
  StartExtraction({icon})
      .OnDialog([&](HWND browse) {
        EXPECT_EQ(WindowText(browse), L"选择保存图像的文件夹");
        EXPECT_FALSE(IsWindowEnabled(main)) << "the main window waits for the dialog";
        const HWND shown = FindDescendant(browse, WC_LISTVIEWW);
        ASSERT_NE(shown, nullptr);
        wchar_t name[64] = {};
        LVITEMW item{};
        item.pszText = name;
        item.cchTextMax = 64;
        SendMessageW(shown, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(SendMessageW(shown, LVM_GETITEMCOUNT, 0, 0), 1);
        EXPECT_STREQ(name, L"out") << "the icon's folder, its folders alone";
        SetWindowTextW(FindDescendant(browse, WC_EDITW), Widen(out).c_str());
        PostMessageW(browse, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(Status(main), Extracted(11, out));
        Quit(main);
      });
  RunMainDialog();
  EXPECT_EQ(FilesIn(out), kAppImages);
}

}  // namespace
}  // namespace orvalen::test
