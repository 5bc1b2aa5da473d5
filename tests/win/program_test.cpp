// orvalen.exe and orvalen-cli.exe themselves, started as a user starts them: the program
// opens its main window, listing the files its command line names, and ends, with the
// process, on Escape; the converter writes its icons and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_job.h"
#include "convert/icon_recipe.h"
#include "tests/win/dialog_items.h"
#include "tests/win/list_rows.h"
#include "tests/win/test_files.h"
#include "win/app/resource.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// The first visible window of `process` whose caption is `title`, waiting up to `timeoutMs`.
HWND WaitForWindow(DWORD process, const std::wstring& title, DWORD timeoutMs) {
  struct Wanted {
    DWORD process;
    const std::wstring& title;
    HWND found;
  } wanted{process, title, nullptr};
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (wanted.found == nullptr && GetTickCount64() < end) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* w = reinterpret_cast<Wanted*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t text[128] = {};
          GetWindowTextW(window, text, 128);
          if (owner == w->process && IsWindowVisible(window) && w->title == text) {
            w->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    Sleep(50);
  }
  return wanted.found;
}

// The visible main window of `process`, waiting up to `timeoutMs` for it to appear.
HWND WaitForMainWindow(DWORD process, DWORD timeoutMs) {
  return WaitForWindow(process, L"Orvalen 3.0---Tarnwick汉化版", timeoutMs);
}

// Waits up to `timeoutMs` for the process to end, ending it when it does not, and gives its
// exit code.
DWORD ExitCodeOf(HANDLE process, DWORD timeoutMs) {
  const DWORD waited = WaitForSingleObject(process, timeoutMs);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the program did not end";
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(process, &exitCode);
  return exitCode;
}

// Posts Escape to the main window, as a user presses it.
void PressEscape(HWND main) {
  const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
  PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1 | (static_cast<LPARAM>(scan) << 16));
}

// A started orvalen.exe: its main window, once it appears, and its exit code.
class StartedProgram {
 public:
  // Starts orvalen.exe with `arguments` in `folder` (the test's own when empty).
  explicit StartedProgram(const std::wstring& arguments, const std::wstring& folder = {}) {
    std::wstring command = L"\"" + ProgramPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start orvalen.exe, error " << GetLastError();
      return;
    }
    m_thread.Reset(process.hThread);
    m_process.Reset(process.hProcess);
    m_main = WaitForMainWindow(process.dwProcessId, 20000);
    EXPECT_NE(m_main, nullptr) << "no main window appeared";
  }
  ~StartedProgram() {
    if (m_process) TerminateProcess(m_process.Get(), 1);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  HWND Main() const { return m_main; }

  // Presses Escape and gives the exit code.
  DWORD End() {
    if (m_main != nullptr) PressEscape(m_main);
    const DWORD code = ExitCodeOf(m_process.Get(), 20000);
    m_process.Reset();
    return code;
  }

 private:
  KernelHandle m_thread;
  KernelHandle m_process;
  HWND m_main = nullptr;
};

TEST(Program, StartsIntoItsMainWindowAndEscapeEndsIt) {
  StartedProgram program(L"");
  ASSERT_NE(program.Main(), nullptr);
  EXPECT_EQ(ListedPaths(program.Main()), std::vector<std::wstring>{});
  EXPECT_EQ(program.End(), 0u);
}

// What Explorer's verb and "Send to" do: the files named are listed in the order given,
// each as its full path (a relative name from the program's folder), each once; a folder
// or a name of nothing is left out.
TEST(Program, ListsTheFilesItsCommandLineNames) {
  TestFolder folder;
  const std::string png = folder.WriteBitmap("b c.png", 4, 4);
  const std::string bitmap = folder.WriteBitmap("a.bmp", 4, 4);
  folder.Write("logo.jpg", {0xFF, 0xD8, 0xFF});
  std::string chinese;
  try {
    chinese = folder.WriteBitmap("标志.bmp", 4, 4);
  } catch (const std::exception&) {
    GTEST_SKIP() << "this system cannot hold a file of a Chinese name";
  }
  CreateDirectoryW(Widen(folder.File("sub")).c_str(), nullptr);
  StartedProgram program(L"\"" + Widen(png) + L"\" a.bmp sub missing.bmp logo.jpg \"" +
                             Widen(chinese) + L"\" .\\a.bmp",
                         Widen(folder.Path()));
  ASSERT_NE(program.Main(), nullptr);
  EXPECT_EQ(ListedPaths(program.Main()),
            (std::vector<std::wstring>{Widen(png), Widen(bitmap), Widen(folder.File("logo.jpg")),
                                       Widen(chinese)}));
  EXPECT_EQ(program.End(), 0u);
}

// Chooses entry `index` of a drop-down in another process's dialog, as the keyboard does.
void Choose(HWND dialog, int id, int index) {
  const HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Chosen(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// The file dialog's controls: its list of filters and its file name.
constexpr int kFilterList = 0x470;
constexpr int kFileNameBox = 0x47C;
constexpr int kFileNameEdit = 0x480;

// One run of the program: the add-images dialog's filter as it opens (then `filter` chosen
// and `picture` added), and the modern dialog's preset, ground, zoom, tolerance and margin as
// it opens (then `changes` made and the dialog cancelled); Escape ends the program.
struct Seen {
  int filter = -1;
  int preset = -1, ground = -1, zoom = -1;
  std::wstring tolerance, margin;
};
Seen RunOnce(const std::string& picture, int filter, void (*changes)(HWND modern)) {
  Seen seen;
  const std::wstring path = ProgramPath();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  const KernelHandle thread(process.hThread);
  const KernelHandle program(process.hProcess);
  const HWND main = WaitForMainWindow(process.dwProcessId, 20000);
  EXPECT_NE(main, nullptr) << "no main window appeared";
  if (main == nullptr) {
    TerminateProcess(program.Get(), 1);
    return seen;
  }
  PostMessageW(main, WM_COMMAND, ID_FILE_ADD_IMAGES, 0);
  const HWND files = WaitForWindow(process.dwProcessId, L"添加图像", 20000);
  EXPECT_NE(files, nullptr) << "no file dialog";
  if (files != nullptr) {
    seen.filter = Chosen(files, kFilterList);
    Choose(files, kFilterList, filter);
    const HWND box = GetDlgItem(files, kFileNameBox) != nullptr ? GetDlgItem(files, kFileNameBox)
                                                                : GetDlgItem(files, kFileNameEdit);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(picture).c_str()));
    PostMessageW(files, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 200 && IsWindow(files); ++i) Sleep(50);
  }
  PostMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
  PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
  const HWND modern = WaitForWindow(process.dwProcessId, L"转换为现代图标", 20000);
  EXPECT_NE(modern, nullptr) << "no modern dialog";
  if (modern != nullptr) {
    seen.preset = Chosen(modern, IDC_MODERN_PRESET);
    seen.ground = Chosen(modern, IDC_MODERN_GROUND);
    seen.zoom = Chosen(modern, IDC_MODERN_ZOOM);
    seen.tolerance = ItemText(modern, IDC_MODERN_TOLERANCE);
    seen.margin = ItemText(modern, IDC_MODERN_MARGIN);
    changes(modern);
    PostMessageW(modern, WM_COMMAND, IDCANCEL, 0);
    for (int i = 0; i < 200 && IsWindow(modern); ++i) Sleep(50);
  }
  const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
  PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1 | (static_cast<LPARAM>(scan) << 16));
  EXPECT_EQ(ExitCodeOf(program.Get(), 20000), 0u);
  return seen;
}

// What the user chose is there at the next start, kept for the user: the file dialog's
// filter (a new profile opens on every picture, the sixth entry), the modern dialog's
// preset, ground, zoom, tolerance and margin. Nothing is written beside the program. (A filter
// chosen in the system's file dialog from another process does not reach the program under Wine, so
// the filter kept is the new profile's.)
TEST(Program, SettingsSurviveARestart) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvalen");  // a new profile
  TestFolder folder;
  const std::string picture = folder.WriteBitmap("picture.bmp", 16, 16);
  const std::vector<std::string> beside = FilesIn(FolderOf(Narrow(ProgramPath())));
  const Seen first = RunOnce(picture, 1, [](HWND modern) {
    Choose(modern, IDC_MODERN_PRESET, 1);
    Choose(modern, IDC_MODERN_GROUND, 2);
    Choose(modern, IDC_MODERN_ZOOM, 3);
    SetDlgItemTextW(modern, IDC_MODERN_TOLERANCE, L"12");
    SetDlgItemTextW(modern, IDC_MODERN_MARGIN, L"10");
  });
  EXPECT_EQ(first.filter, 5) << "every picture";
  EXPECT_EQ(first.preset, 0);
  EXPECT_EQ(first.ground, 0);
  EXPECT_EQ(first.zoom, 0);
  EXPECT_EQ(first.tolerance, std::to_wstring(TransparencyRule::kDefaultTolerance));
  EXPECT_EQ(first.margin, L"0");
  const Seen second = RunOnce(picture, 1, [](HWND) {});
  EXPECT_EQ(second.filter, 5) << "the filter was kept";
  EXPECT_EQ(second.preset, 2) << "the tolerance and the margin made the favicon preset Custom";
  EXPECT_EQ(second.ground, 2);
  EXPECT_EQ(second.zoom, 3);
  EXPECT_EQ(second.tolerance, L"12");
  EXPECT_EQ(second.margin, L"10");
  EXPECT_EQ(FilesIn(FolderOf(Narrow(ProgramPath()))), beside);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvalen");
}

// A bitmap whose name has no extension, in Chinese or not, gets ".ico" added to its name.
TEST(Program, CommandLineConverterAddsIcoToANameWithoutAnExtension) {
  TestFolder folder;
  try {
    folder.WriteBitmap("图片", 16, 16);
  } catch (const std::exception&) {
    GTEST_SKIP() << "this system cannot hold a file of a Chinese name";
  }
  folder.WriteBitmap("a", 16, 16);
  EXPECT_EQ(RunCommandLineConverter(L"-q 图片 a", folder.Path()), 0u);
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"a", "a.ico", "图片", "图片.ico"}));
  EXPECT_EQ(ReadIconEntries(folder.File("图片.ico")), (std::vector<IconEntry>{{16, 16, 8}}));
}

// This process's environment without the locale variables, as a Windows user's is: a
// block of "NAME=value" texts, each null-ended, then a second null.
std::wstring EnvironmentWithoutLocale() {
  std::wstring block;
  const LPWCH environment = GetEnvironmentStringsW();
  for (const wchar_t* entry = environment; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text = entry;
    if (text.starts_with(L"LANG=") || text.starts_with(L"LC_ALL=") ||
        text.starts_with(L"LC_MESSAGES=")) {
      continue;
    }
    block.append(text).push_back(L'\0');
  }
  FreeEnvironmentStringsW(environment);
  block.push_back(L'\0');
  return block;
}

// What orvalen-cli.exe `arguments` writes to its standard error, started with `environment`.
std::string CommandLineConverterErrors(const std::wstring& arguments, std::wstring environment) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
  const KernelHandle reading(readEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = L"\"" + ProgramPath(L"orvalen-cli.exe") + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = writeEnd;
  startup.hStdOutput = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     environment.data(), nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) return "cannot start orvalen-cli.exe";
  const KernelHandle thread(process.hThread);
  const KernelHandle program(process.hProcess);
  std::string said;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
    said.append(buffer, got);
  ExitCodeOf(program.Get(), 20000);
  return said;
}

// Without LANG, LC_ALL and LC_MESSAGES, as on Windows, orvalen-cli.exe speaks the user's
// interface language: Chinese where it is Chinese, as under the tests' Wine.
TEST(Program, CommandLineConverterSpeaksTheUsersInterfaceLanguage) {
  const bool chinese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
  const std::string said = CommandLineConverterErrors(L"--bogus", EnvironmentWithoutLocale());
  EXPECT_NE(said.find(chinese ? "未知选项 '--bogus'" : "unknown option '--bogus'"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace orvalen::test
