// The main window's list commands: adding bitmaps through the file dialog, by dropping or
// from the command line, removing, selecting all, inverting the selection and showing a
// file's properties.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/conversion_job.h"
#include "win/app/bitmap_rows.h"
#include "win/app/main_dialog.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

constexpr int kListItemImage = 0;  // IDI_LIST_ITEM in the list's small images
constexpr int kNoImage = -1;
// Room for the names of a large selection: the folder once, then every name.
constexpr std::size_t kFileDialogBufferChars = 64 * 1024;

// The full paths in a file dialog's buffer, in the dialog's order. One chosen file comes
// as its full path; several as the folder, then each name; each text ends with a null,
// the whole with a second null.
std::vector<std::string> ChosenPaths(const std::wstring& buffer) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < buffer.size() && buffer[start] != L'\0';) {
    const std::size_t end = std::min(buffer.find(L'\0', start), buffer.size());
    parts.push_back(Narrow(std::wstring_view(buffer).substr(start, end - start)));
    start = end + 1;
  }
  if (parts.size() <= 1) {
    return parts;
  }
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    paths.push_back(JoinRowPath(parts[0], parts[i]));
  }
  return paths;
}

// Whether a name, lower-cased, ends like a picture the list takes: a bitmap, PNG, icon, JPEG
// or GIF. No dot is needed ("xbmp" comes in, as it always has).
bool EndsLikePicture(std::wstring name) {
  static constexpr std::wstring_view kEndings[] = {L"bmp", L"png", L"ico", L"jpg", L"jpeg", L"gif"};
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return std::ranges::any_of(kEndings, [&](std::wstring_view end) { return name.ends_with(end); });
}

// The names of a drop, in the drop's order, each as long as it is.
std::vector<std::wstring> DroppedNames(HDROP drop) {
  std::vector<std::wstring> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) {
      continue;
    }
    std::wstring name(length + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
    if (!name.empty()) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace

void CMainDialog::UseSettings(const UserSettings& settings) {
  m_modernControls = settings.modern;
  m_previewView = settings.preview;
  m_addImagesFilter = settings.addImagesFilter;
  m_addImagesFolder = settings.addImagesFolder;
}

UserSettings CMainDialog::Settings() const {
  return {m_modernControls, m_previewView, m_addImagesFilter, m_addImagesFolder};
}

void CMainDialog::OnFileAddImages() {
  std::wstring buffer(kFileDialogBufferChars, L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = Hwnd();  // disabled while the dialog is open
  request.lpstrFilter = texts::kAddImagesFilter;
  request.nFilterIndex = m_addImagesFilter;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrTitle = texts::kAddImagesTitle;
  request.lpstrInitialDir = m_addImagesFolder.empty() ? nullptr : m_addImagesFolder.c_str();
  request.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  const bool chosen = CurrentShell().ChooseFilesToOpen(request);
  m_addImagesFilter = request.nFilterIndex;  // the dialog opens with it next time
  if (!chosen) {
    return;
  }
  const std::vector<std::string> paths = ChosenPaths(buffer);
  if (!paths.empty()) m_addImagesFolder = Widen(FolderOf(paths.front()));
  AppendNewRows({paths.rbegin(), paths.rend()}, kListItemImage);
}

// The list is drawn once, after the last row, and each path is looked up in the rows it
// held before, read once: adding many files stays quick.
void CMainDialog::AppendNewRows(const std::vector<std::string>& paths, int image) {
  std::unordered_set<std::string> listed;
  for (int row = 0; row < m_list.ItemCount(); ++row) listed.insert(RowPath(m_list, row));
  SendMessageW(m_list.Hwnd(), WM_SETREDRAW, FALSE, 0);
  for (const std::string& path : paths) {
    if (listed.insert(path).second) AppendPathRow(m_list, path, image);
  }
  SendMessageW(m_list.Hwnd(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_list.Hwnd(), nullptr, TRUE);
}

void CMainDialog::ListFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!ListHoldsPath(m_list, path)) {
      AppendPathRow(m_list, path, kListItemImage);
    }
  }
}

void CMainDialog::OnDropFiles(HDROP drop) {
  const std::vector<std::wstring> names = DroppedNames(drop);
  std::vector<std::string> paths;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (EndsLikePicture(*name)) paths.push_back(Narrow(*name));
  }
  AppendNewRows(paths, kNoImage);
  m_list.EnsureVisible(m_list.ItemCount() - 1);
  DragFinish(drop);
}

void CMainDialog::OnBitmapRemove() {
  for (int row = m_list.NextSelected(-1); row != -1; row = m_list.NextSelected(-1)) {
    const bool more = m_list.NextSelected(row) != -1;
    m_list.DeleteRow(row);
    if (!more) {
      break;
    }
  }
}

void CMainDialog::OnBitmapSelectAll() {
  for (int row = 0; row < m_list.ItemCount(); ++row) {
    m_list.SetSelected(row, true);
  }
}

void CMainDialog::OnBitmapInvertSelection() {
  for (int row = 0; row < m_list.ItemCount(); ++row) {
    m_list.SetSelected(row, !m_list.IsSelected(row));
  }
}

// The shell's properties sheet of the upper selected row's file. Neither the shell nor
// this command reports a failure.
void CMainDialog::OnBitmapProperties() {
  const int row = m_list.NextSelected(-1);
  if (row == -1) {
    return;
  }
  const std::wstring path = Widen(RowPath(m_list, row));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = Hwnd();
  info.lpVerb = L"properties";
  info.lpFile = path.c_str();
  info.nShow = SW_HIDE;
  CurrentShell().Execute(info);
  const KernelHandle sheet(info.hProcess);  // SEE_MASK_NOCLOSEPROCESS: ours to close
}

}  // namespace orvalen
