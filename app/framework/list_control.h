// The report-view list control (stands in for the framework's `CListCtrl`), with the
// operations the main window needs of it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "app/framework/image_list.h"
#include "app/framework/window.h"

namespace orvalen {

class ListControl : public Window {
 public:
  // Sets exactly these LVS_EX_ styles; every other extended style is cleared.
  void SetExtendedStyle(DWORD styles) const;
  // Inserts a column at `index`; false when the list refused it.
  bool InsertColumn(int index, const wchar_t* heading, int format, int width) const;
  // Hands `images` to the list as its LVSIL_SMALL or LVSIL_NORMAL images. The list has no
  // LVS_SHAREIMAGELISTS, so it destroys them with itself: `images` gives up ownership.
  void TakeImageList(ImageList& images, int which) const;
};

}  // namespace orvalen
