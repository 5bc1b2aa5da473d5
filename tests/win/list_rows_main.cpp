// orvalen_list_rows.exe: prints the full path of each row in the list of the running
// orvalen.exe's main window, one per line in UTF-8, so that a script can see what a start
// of the program listed (the packaging test runs the installed verb this way). Waits up to
// 30 seconds for the window; exit status 1 when none comes or its list cannot be read.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/win/list_rows.h"
#include "win/framework/wide_text.h"

int main() {
  constexpr wchar_t kMainTitle[] = L"Orvalen 3.0---Tarnwick汉化版";
  HWND main = nullptr;
  for (int tries = 0; tries < 150 && main == nullptr; ++tries) {
    main = FindWindowW(nullptr, kMainTitle);
    if (main == nullptr || !IsWindowVisible(main)) {
      main = nullptr;
      Sleep(200);
    }
  }
  if (main == nullptr) {
    std::fputs("orvalen_list_rows: no main window of orvalen.exe\n", stderr);
    return 1;
  }
  const std::optional<std::vector<std::wstring>> paths = orvalen::test::ListedPaths(main);
  if (!paths) {
    std::fputs("orvalen_list_rows: the list cannot be read\n", stderr);
    return 1;
  }
  for (const std::wstring& path : *paths) std::printf("%s\n", orvalen::Narrow(path).c_str());
  return 0;
}
