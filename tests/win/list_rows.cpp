/*
 * Reads each row's text from a list view that may belong to another process. A buffer allocated in
 * that process holds an LVITEMW followed by room for 1024 wide characters; LVM_GETITEMTEXTW fills
 * it there, and the text is copied back. ListedPaths opens the list's process for allocating,
 * writing and reading, makes one RemoteItem, reuses it for both columns of every row, and joins
 * folder and name. Any failure along the way returns nothing instead of a partial list.
 */
#include "tests/win/list_rows.h"

#include <commctrl.h>

#include "win/app/resource.h"
#include "win/framework/scoped_handles.h"

namespace orvalen::test {

namespace {

constexpr int kTextChars = 1024;

// An LVITEMW followed by room for its text, in another process.
class RemoteItem {
 public:
  explicit RemoteItem(HANDLE process) : m_process(process) {
    m_memory = VirtualAllocEx(process, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteItem() {
    if (m_memory != nullptr) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
  }
  RemoteItem(const RemoteItem&) = delete;
  RemoteItem& operator=(const RemoteItem&) = delete;

  bool Ready() const { return m_memory != nullptr; }

  // The text of `row` in `column` of `list`; nothing when it cannot be read.
  std::optional<std::wstring> Text(HWND list, int row, int column) {
    // The text room starts right after the item, so pszText holds an address in the other process,
    // where the list writes the text.
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(m_memory) + sizeof(LVITEMW));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = kTextChars;
    if (!WriteProcessMemory(m_process, m_memory, &item, sizeof item, nullptr)) return std::nullopt;
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(m_memory));
    // The length leaves out the terminator, so it fits only below kTextChars; a length of 1024 or
    // more, or a negative one, counts as unreadable.
    if (length < 0 || length >= kTextChars) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    // An empty cell leaves the string empty and needs no read.
    if (length > 0 && !ReadProcessMemory(m_process, remoteText, text.data(),
                                         text.size() * sizeof(wchar_t), nullptr)) {
      return std::nullopt;
    }
    return text;
  }

 private:
  static constexpr SIZE_T kBytes = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);
  HANDLE m_process;
  void* m_memory = nullptr;
};

}  // namespace

std::optional<std::vector<std::wstring>> ListedPaths(HWND main) {
  const HWND list = GetDlgItem(main, IDC_BITMAP_LIST);
  DWORD processId = 0;
  if (list == nullptr || GetWindowThreadProcessId(list, &processId) == 0) return std::nullopt;
  const KernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  if (!process) return std::nullopt;
  RemoteItem item(process.Get());
  if (!item.Ready()) return std::nullopt;
  std::vector<std::wstring> paths;
  const auto rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int row = 0; row < rows; ++row) {
    const std::optional<std::wstring> name = item.Text(list, row, 0);
    std::optional<std::wstring> folder = item.Text(list, row, 1);
    if (!name || !folder) return std::nullopt;
    // A folder "C:\dir" becomes "C:\dir\" while "C:\" stays as it is, so the name "a.bmp" gives
    // "C:\dir\a.bmp" and "C:\a.bmp".
    if (!folder->ends_with(L'\\')) *folder += L'\\';
    paths.push_back(*folder + *name);
  }
  return paths;
}

}  // namespace orvalen::test
