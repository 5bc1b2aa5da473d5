/*
 * Implements the shell interface with the platform's own calls, behind the one function-local
 * instance that SystemShell returns. The file dialogs and ShellExecuteExW report success as the
 * platform's BOOL does. ChooseFolder builds the file-open dialog in folder mode and seeds it with
 * the start folder when that parses. Each component object it gets is held in an ObjectRef, so
 * every early return releases it.
 */
#include "win/framework/shell.h"

#include <shobjidl.h>

#include <memory>

namespace orvalen {

namespace {

// Holds one reference to a component object, released when it goes.
struct ReleaseObject {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using ObjectRef = std::unique_ptr<T, ReleaseObject>;

// The shell item of the folder at `path`; null when there is none.
ObjectRef<IShellItem> FolderItem(const std::wstring& path) {
  IShellItem* item = nullptr;
  // An empty path skips the parse and gives null, so the dialog opens in its default folder.
  if (path.empty() ||
      FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
    return nullptr;
  }
  return ObjectRef<IShellItem>(item);
}

class PlatformShell : public Shell {
 public:
  void OpenDocument(HWND owner, const std::wstring& file, int show) override {
    ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, show);
  }
  bool Execute(SHELLEXECUTEINFOW& info) override { return ShellExecuteExW(&info) != FALSE; }
  bool ChooseFilesToOpen(OPENFILENAMEW& request) override {
    return GetOpenFileNameW(&request) != FALSE;
  }
  bool ChooseFileToSave(OPENFILENAMEW& request) override {
    return GetSaveFileNameW(&request) != FALSE;
  }
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                           const std::wstring& start) override {
    IFileOpenDialog* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&created)))) {
      return std::nullopt;
    }
    const ObjectRef<IFileOpenDialog> dialog(created);
    FILEOPENDIALOGOPTIONS options = 0;
    // The dialog's existing options are kept and the folder flags added; a failed GetOptions
    // leaves them at 0.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title.c_str());
    if (const ObjectRef<IShellItem> folder = FolderItem(start)) dialog->SetFolder(folder.get());
    IShellItem* chosen = nullptr;
    // Cancelling makes Show fail, which yields nothing, as the interface promises.
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(&chosen))) return std::nullopt;
    const ObjectRef<IShellItem> result(chosen);
    PWSTR path = nullptr;
    // The returned path is task memory, copied and then freed with CoTaskMemFree.
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring text(path);
    CoTaskMemFree(path);
    return text;
  }
};

}  // namespace

Shell& SystemShell() {
  // Made on first use and kept until the process exits.
  static PlatformShell shell;
  return shell;
}

}  // namespace orvalen
