/*
 * Reads each item of a live menu, by position, into a MenuEntry for tests to compare. Separators
 * are marked, submenus get command 0, and checked and enabled come from the item's state bits.
 * Item and Separator build expected entries in the same shape, and PrintTo lets gtest print them.
 */
#include "tests/win/menu_reader.h"

#include "win/framework/wide_text.h"

namespace orvalen::test {

std::vector<MenuEntry> ReadMenu(HMENU menu) {
  std::vector<MenuEntry> entries;
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    // One less than the buffer's 256 leaves room for the terminating null; longer text is
    // truncated.
    info.cch = 255;
    // An unreadable item is skipped, so the result can be shorter than the menu's count.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
      continue;
    }
    if (info.fType & MFT_SEPARATOR) {
      entries.push_back(Separator());  // a separator has no text, command or state
      continue;
    }
    // Enabled holds only while neither the disabled nor the grayed bit is set.
    entries.push_back({text, info.hSubMenu != nullptr ? 0u : info.wID, false,
                       (info.fState & MFS_CHECKED) != 0,
                       (info.fState & (MFS_DISABLED | MFS_GRAYED)) == 0});
  }
  return entries;
}

MenuEntry Item(const wchar_t* text, UINT command) { return {text, command, false, false, true}; }

MenuEntry Separator() { return {L"", 0, true, false, true}; }

void PrintTo(const MenuEntry& entry, std::ostream* out) {
  if (entry.separator) {
    *out << "{separator}";
    return;
  }
  *out << "{\"" << Narrow(entry.text) << "\", " << entry.command
       << (entry.checked ? ", checked" : "") << (entry.enabled ? "" : ", disabled") << "}";
}

}  // namespace orvalen::test
