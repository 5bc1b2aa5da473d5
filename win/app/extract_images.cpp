// The list's command that takes the selected icons apart: a folder dialog asks where, then
// each selected icon (or cursor) has its images written there as PNG files, off the window's
// thread. An image file that exists already is replaced only when the user says so; an icon
// that cannot be read or written gets one box, and the others go on. The rows stay.
#include <windows.h>

#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "convert/conversion_job.h"
#include "convert/error_texts.h"
#include "convert/failure_wording.h"
#include "convert/icon_extraction.h"
#include "win/app/bitmap_rows.h"
#include "win/app/failure_box.h"
#include "win/app/main_dialog.h"
#include "win/app/off_thread.h"
#include "win/app/replace_question.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// Why an icon was not (wholly) taken apart; nothing when it was, or when the user chose to
// keep a file that was in the way.
std::optional<Failure> FailureOf(const ExtractionResult& result, const std::string& icon) {
  if (result.readError) {
    return Failure{icon, IconReadWording(*result.readError, Language::Chinese)
                             .value_or(MessageText(MessageOf(*result.readError)))};
  }
  if (result.writeFailure) {
    return Failure{*result.failedPath,
                   WriteFailureWording(*result.writeFailure, Language::Chinese)};
  }
  return std::nullopt;
}

ExtractionResult ExtractOffThread(HWND owner, const std::string& icon, const std::string& folder,
                                  bool force) {
  ExtractionResult result;
  RunOffThread(owner,
               [&] { result = ExtractIconImages(DefaultFileSystem(), icon, folder, force); });
  return result;
}

}  // namespace

std::vector<std::string> CMainDialog::SelectedIcons() const {
  std::vector<std::string> icons;
  for (int row = m_list.NextSelected(-1); row != -1; row = m_list.NextSelected(row)) {
    std::string path = RowPath(m_list, row);
    if (NamesIconFile(path)) icons.push_back(std::move(path));
  }
  return icons;
}

void CMainDialog::OnBitmapExtractImages() {
  const std::vector<std::string> icons = SelectedIcons();
  if (icons.empty()) return;
  const std::optional<std::wstring> chosen = CurrentShell().ChooseFolder(
      Hwnd(), texts::kExtractFolderTitle, Widen(FolderOf(icons.front())));
  if (!chosen) return;
  const std::string folder = Narrow(*chosen);
  bool replaceAll = false;
  std::size_t written = 0;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    ExtractionResult result = ExtractOffThread(Hwnd(), icons[i], folder, replaceAll);
    if (result.existing) {
      const ReplaceAnswer answer = CReplaceQuestion(*result.existing, i + 1 < icons.size()).Ask();
      if (answer == ReplaceAnswer::No) continue;
      replaceAll = answer == ReplaceAnswer::YesToAll;
      result = ExtractOffThread(Hwnd(), icons[i], folder, true);
    }
    written += result.written.size();
    if (const std::optional<Failure> failure = FailureOf(result, icons[i])) {
      ShowFailureBox(Hwnd(), icons[i], *failure);
    }
  }
  wchar_t status[512];
  std::swprintf(status, std::size(status), texts::kExtractedFormat, written, chosen->c_str());
  m_status.SetText(status);
}

}  // namespace orvalen
