/*
 * Builds the shell's drop payload in movable global memory, a DROPFILES header followed at offset
 * pFiles by wide names, and sends it synchronously as WM_DROPFILES.
 */
#include "tests/win/drop_files.h"

#include <shlobj.h>

#include <cstring>

namespace orvalen::test {

void DropFiles(HWND target, const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) {
    list += name;
    list += L'\0';
  }
  // A second zero ends the list: a and b give a\0b\0\0.
  list += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

}  // namespace orvalen::test
