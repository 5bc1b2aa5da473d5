/*
 * Wraps the list-view messages the main window sends to m_hwnd: setting extended styles, inserting
 * a report column, and handing over an image list whose ownership passes to the list.
 */
#include "app/framework/list_control.h"

namespace orvalen {

void ListControl::SetExtendedStyle(DWORD styles) const {
  // A mask of 0 means "every extended style".
  SendMessageW(m_hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles));
}

bool ListControl::InsertColumn(int index, const wchar_t* heading, int format, int width) const {
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = format;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(heading);
  column.iSubItem = index;
  // LVM_INSERTCOLUMNW answers with the index the column landed at, or -1 when refused, so true
  // means it sits exactly at `index`.
  return SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&column)) == index;
}

void ListControl::TakeImageList(ImageList& images, int which) const {
  // The previous image list that LVM_SETIMAGELIST returns is dropped here, not destroyed.
  SendMessageW(m_hwnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which),
               reinterpret_cast<LPARAM>(images.Detach()));
}

}  // namespace orvalen
