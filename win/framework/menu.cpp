/*
 * Appends menu tables and owns one menu handle per Menu object; Load and CreatePopup destroy any
 * menu held before taking a new one, so reusing an object never leaks its earlier handle.
 */
#include "win/framework/menu.h"

namespace orvalen {

bool AppendMenuItems(HMENU menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    const BOOL appended = item.text == nullptr
                              ? AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)
                              : AppendMenuW(menu, MF_STRING, item.command, item.text);
    // Items appended before the refused one stay in the menu.
    if (!appended) {
      return false;
    }
  }
  return true;
}

bool Menu::Load(HINSTANCE module, UINT id) {
  Destroy();
  m_menu = LoadMenuW(module, MAKEINTRESOURCEW(id));
  return m_menu != nullptr;
}

bool Menu::CreatePopup() {
  Destroy();
  m_menu = CreatePopupMenu();
  return m_menu != nullptr;
}

void Menu::Destroy() {
  if (m_menu != nullptr) {
    DestroyMenu(m_menu);
    m_menu = nullptr;
  }
}

}  // namespace orvalen
