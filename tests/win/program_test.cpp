// orvalen.exe and orvalen-cli.exe themselves, started as a user starts them: the program
// opens its main window and ends, with the process, on Escape; the converter writes its
// icons and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "tests/win/test_files.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

struct Search {
  DWORD process;
  HWND found;
};

// The visible main window of `process`, waiting up to `timeoutMs` for it to appear.
HWND WaitForMainWindow(DWORD process, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  Search search{process, nullptr};
  while (search.found == nullptr && GetTickCount64() < end) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t title[64] = {};
          GetWindowTextW(window, title, 64);
          if (owner == s->process && IsWindowVisible(window) &&
              std::wstring(title) == L"Orvalen 3.0---Tarnwick汉化版") {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    Sleep(50);
  }
  return search.found;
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

TEST(Program, StartsIntoItsMainWindowAndEscapeEndsIt) {
  const std::wstring path = ProgramPath();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << "cannot start " << path.size() << "-character path, error " << GetLastError();
  const KernelHandle thread(process.hThread);
  const KernelHandle program(process.hProcess);

  const HWND main = WaitForMainWindow(process.dwProcessId, 20000);
  EXPECT_NE(main, nullptr) << "no main window appeared";
  if (main != nullptr) {
    const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1 | (static_cast<LPARAM>(scan) << 16));
  }
  EXPECT_EQ(ExitCodeOf(program.Get(), 20000), 0u);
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

}  // namespace
}  // namespace orvalen::test
