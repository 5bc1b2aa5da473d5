// Stands in for the system's shell while a test runs, and records what was asked of it.
// The file-open dialog answers with the files a test gives it, or is the system's own when
// the test asks for that.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "win/framework/application.h"
#include "win/framework/shell.h"

namespace orvalen::test {

struct OpenedDocument {
  HWND owner;
  std::wstring file;
  int show;
};

struct ExecuteRequest {
  HWND owner;
  ULONG mask;
  std::wstring verb;
  std::wstring file;
  bool hasParameters;
  bool hasDirectory;
  int show;
};

struct FileDialogRequest {
  HWND owner;
  DWORD flags;
  std::wstring filter;  // the whole double-null-ended list, its nulls kept
  std::wstring title;
  bool hasDefaultExtension;
  bool hasInitialName;
  DWORD filterIndex;  // the filter the dialog opens with, 1 for the first
};

struct FolderDialogRequest {
  HWND owner;
  std::wstring title;
  std::wstring start;
};

class ShellRecorder : public Shell {
 public:
  ShellRecorder() { Application::Current()->SetShell(this); }
  ~ShellRecorder() override { Application::Current()->SetShell(nullptr); }

  void OpenDocument(HWND owner, const std::wstring& file, int show) override {
    opened.push_back({owner, file, show});
  }

  bool Execute(SHELLEXECUTEINFOW& info) override {
    executed.push_back({info.hwnd, info.fMask, info.lpVerb != nullptr ? info.lpVerb : L"",
                        info.lpFile != nullptr ? info.lpFile : L"", info.lpParameters != nullptr,
                        info.lpDirectory != nullptr, info.nShow});
    return true;
  }

  // Answers with `fileDialogAnswer` as the dialog writes it (see ChosenFiles); a cancelled
  // dialog when it is not set, the system's dialog when `useSystemFileDialog`.
  bool ChooseFilesToOpen(OPENFILENAMEW& request) override {
    std::wstring filter;
    for (const wchar_t* p = request.lpstrFilter; p != nullptr && *p != L'\0'; p += wcslen(p) + 1) {
      filter.append(p, wcslen(p) + 1);
    }
    fileDialogs.push_back({request.hwndOwner, request.Flags, filter,
                           request.lpstrTitle != nullptr ? request.lpstrTitle : L"",
                           request.lpstrDefExt != nullptr, request.lpstrFile[0] != L'\0',
                           request.nFilterIndex});
    if (useSystemFileDialog) {
      return SystemShell().ChooseFilesToOpen(request);
    }
    if (fileDialogFilterChosen) {
      request.nFilterIndex = *fileDialogFilterChosen;
    }
    if (!fileDialogAnswer || fileDialogAnswer->size() + 1 > request.nMaxFile) {
      return false;
    }
    std::copy(fileDialogAnswer->begin(), fileDialogAnswer->end(), request.lpstrFile);
    request.lpstrFile[fileDialogAnswer->size()] = L'\0';
    return true;
  }

  // Records the name the save dialog proposes; answers with `saveDialogAnswer` (a full
  // path), else as a user who takes the proposed name, or, when `saveDialogCancelled`,
  // a cancelled dialog.
  bool ChooseFileToSave(OPENFILENAMEW& request) override {
    saveDialogs.push_back(request.lpstrFile);
    if (saveDialogCancelled) return false;
    if (saveDialogAnswer) {
      if (saveDialogAnswer->size() + 1 > request.nMaxFile) return false;
      std::copy(saveDialogAnswer->begin(), saveDialogAnswer->end(), request.lpstrFile);
      request.lpstrFile[saveDialogAnswer->size()] = L'\0';
    }
    return true;
  }

  // Records the request; answers with `folderAnswer` (nothing: cancelled), or runs the
  // system's folder dialog when `useSystemFolderDialog`.
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                           const std::wstring& start) override {
    folderDialogs.push_back({owner, title, start});
    if (useSystemFolderDialog) return SystemShell().ChooseFolder(owner, title, start);
    return folderAnswer;
  }

  std::vector<OpenedDocument> opened;
  std::vector<ExecuteRequest> executed;
  std::vector<FileDialogRequest> fileDialogs;
  std::optional<std::wstring> fileDialogAnswer;
  std::optional<DWORD> fileDialogFilterChosen;  // the filter the user switches to
  bool useSystemFileDialog = false;
  std::vector<std::wstring> saveDialogs;  // the name each save dialog proposed
  std::optional<std::wstring> saveDialogAnswer;
  bool saveDialogCancelled = false;
  std::vector<FolderDialogRequest> folderDialogs;
  std::optional<std::wstring> folderAnswer;
  bool useSystemFolderDialog = false;
};

// A file dialog's answer: one file as its full path; several as the folder, then each
// name; every text null-ended, the whole ended by a second null.
inline std::wstring ChosenFiles(const std::vector<std::wstring>& parts) {
  std::wstring answer;
  for (const std::wstring& part : parts) {
    answer += part;
    answer += L'\0';
  }
  answer += L'\0';
  return answer;
}

}  // namespace orvalen::test
