// Reads the bitmap list of a main window, also of another process's (as a person sees it on
// the screen): the list's messages carry pointers, so their items are put into, and read
// back from, that process's memory.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orvalen::test {

// The full path of each row of `main`'s bitmap list (folder, backslash, name), top row
// first; nothing when the list or its process cannot be reached.
std::optional<std::vector<std::wstring>> ListedPaths(HWND main);

}  // namespace orvalen::test
