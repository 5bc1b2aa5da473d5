// Menus: one this program owns (stands in for the framework's `CMenu`), and appending a
// table of items to any menu, owned or not (the window's system menu is the system's).
#pragma once

#include <windows.h>

#include <span>

namespace orvalen {

// One entry of a menu table. A null text makes a separator.
struct MenuItem {
  UINT command;
  const wchar_t* text;
};

// Appends the items in order; false when the platform refused one.
bool AppendMenuItems(HMENU menu, std::span<const MenuItem> items);

// A menu handle with one owner: destroyed with the object unless destroyed before.
class Menu {
 public:
  Menu() = default;
  ~Menu() { Destroy(); }
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  HMENU Handle() const { return m_menu; }

  // Loads a fresh copy of menu resource `id` of `module`; false when there is none.
  bool Load(HINSTANCE module, UINT id);
  // Creates an empty popup menu; false when the platform refused.
  bool CreatePopup();
  void Destroy();

 private:
  HMENU m_menu = nullptr;
};

}  // namespace orvalen
