// Reads a live menu back item by item, so tests compare what the user would see.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvalen::test {

struct MenuEntry {
  std::wstring text;  // empty for a separator
  UINT command;       // 0 for a separator or a submenu
  bool separator;
  bool checked;
  bool enabled;
  bool operator==(const MenuEntry&) const = default;
};

std::vector<MenuEntry> ReadMenu(HMENU menu);

// A command item, checked off and enabled, and a separator, as tables of expected items
// spell them.
MenuEntry Item(const wchar_t* text, UINT command);
MenuEntry Separator();

void PrintTo(const MenuEntry& entry, std::ostream* out);

}  // namespace orvalen::test
