/*
 * Each method sends one list-view message to the bound handle, filling the LVITEM or LVCOLUMN
 * structure from plain arguments. Only ItemText loops, growing its buffer until the text fits.
 */
#include "win/framework/list_control.h"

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
  // The message returns the new column's index, or -1; success means the column landed at the
  // index asked for.
  return SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&column)) == index;
}

void ListControl::TakeImageList(ImageList& images, int which) const {
  // Detach runs first, so the ImageList no longer destroys the handle once it has been passed on.
  SendMessageW(m_hwnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which),
               reinterpret_cast<LPARAM>(images.Detach()));
}

int ListControl::ItemCount() const {
  return static_cast<int>(SendMessageW(m_hwnd, LVM_GETITEMCOUNT, 0, 0));
}

int ListControl::SelectedCount() const {
  return static_cast<int>(SendMessageW(m_hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

// An `after` of -1 starts from the first row; the result is -1 when no later row is selected.
int ListControl::NextSelected(int after) const {
  return static_cast<int>(SendMessageW(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(after),
                                       MAKELPARAM(LVNI_SELECTED, 0)));
}

bool ListControl::IsSelected(int row) const {
  return (SendMessageW(m_hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
          LVIS_SELECTED) == LVIS_SELECTED;
}

void ListControl::SetSelected(int row, bool selected) const {
  LVITEMW item{};
  // stateMask limits the change to the selection bit, so focus and other states stay as they are.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The list copies at most the buffer's size; a longer text is asked for again with a
// buffer twice as large.
std::wstring ListControl::ItemText(int row, int column) const {
  std::wstring text(MAX_PATH + 1, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto copied = static_cast<std::size_t>(SendMessageW(
        m_hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    // The count leaves out the terminator. With 261 slots, copying 259 fits; 260 may be cut short,
    // so the buffer doubles to 522 and the text is asked for again.
    if (copied + 1 < text.size()) {
      text.resize(copied);
      return text;
    }
    text.assign(text.size() * 2, L'\0');
  }
}

int ListControl::ItemImage(int row) const {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  // iSubItem stays 0, so this reads the row's own image.
  SendMessageW(m_hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

void ListControl::SetItemText(int row, int column, const std::wstring& text) const {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(m_hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int ListControl::AppendRow(const std::wstring& text, int image) const {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the current count puts the row last.
  item.iItem = ItemCount();
  item.pszText = const_cast<wchar_t*>(text.c_str());
  if (image >= 0) {
    item.mask |= LVIF_IMAGE;
    item.iImage = image;
  }
  // This is the new row's index, or -1 when the insert failed.
  return static_cast<int>(
      SendMessageW(m_hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void ListControl::DeleteRow(int row) const {
  SendMessageW(m_hwnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void ListControl::EnsureVisible(int row) const {
  // FALSE asks for the row to be shown whole, not just in part.
  SendMessageW(m_hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

}  // namespace orvalen
