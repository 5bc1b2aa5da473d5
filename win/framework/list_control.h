// The report-view list control (stands in for the framework's `CListCtrl`), with the
// operations the main window needs of it. Rows are counted from 0 at the top.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "win/framework/image_list.h"
#include "win/framework/window.h"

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

  int ItemCount() const;
  int SelectedCount() const;
  // The next selected row below `after` (-1: from the top), or -1 when there is none.
  int NextSelected(int after) const;
  bool IsSelected(int row) const;
  void SetSelected(int row, bool selected) const;
  std::wstring ItemText(int row, int column) const;
  // The row's image in the small image list, as the list reports it.
  int ItemImage(int row) const;
  void SetItemText(int row, int column, const std::wstring& text) const;
  // Appends a row whose column 0 is `text`; with an `image` of 0 or more the row shows
  // that image of the small image list, otherwise no image is given. The new row's index,
  // or -1.
  int AppendRow(const std::wstring& text, int image) const;
  void DeleteRow(int row) const;
  // Scrolls `row` wholly into view.
  void EnsureVisible(int row) const;
};

}  // namespace orvalen
