// The modern batch: shows the modern icon dialog for the selected rows of the list, one
// after another, top to bottom, with the settings the main window keeps, and converts
// through the engine (convert/icon_conversion.h) with the recipe those settings stand
// for, as the command line does. Convert takes the picture and goes on to the next row;
// Convert all takes it and every remaining selected row with the same settings, showing
// no more dialogs; a skipped row stays, deselected; Cancel ends the batch.
//
// One icon per picture: each is written beside its picture as it is taken; its row leaves
// the list, or stays selected when the icon was not written (the engine has said why, or
// the user chose not to replace an icon). Multi-image mode: the pictures taken make one
// icon, each size from the best picture, written where a save dialog says once the batch
// has gone through every row (nothing when it was cancelled); their rows then leave the list.
#include <windows.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_job.h"
#include "convert/icon_conversion.h"
#include "convert/texts.h"
#include "dialog_model/options_rules.h"
#include "win/app/bitmap_rows.h"
#include "win/app/main_dialog.h"
#include "win/app/message_box_host.h"
#include "win/app/modern_dialog.h"
#include "win/app/replace_question.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// What becomes of a row the user has taken for conversion.
enum class RowFate {
  Done,  // its icon is written: the row leaves the list
  Kept,  // it stays, selected
};

// What the batch knows across its pictures.
struct ModernBatch {
  HWND owner = nullptr;
  bool replaceAll = false;                 // "Yes to all" was answered
  ConversionRun run{DefaultFileSystem()};  // the icons this batch has written
};

// Shows the dialog for each selected row in turn (none after Convert all) and hands each
// row taken to `take` with its path and whether more rows follow. False when cancelled.
bool RunModernDialogs(ListControl& list, ModernControls& controls,
                      const std::function<RowFate(const std::string&, bool)>& take) {
  bool convertAll = false;
  for (int row = list.NextSelected(-1); row != -1;) {
    const std::string path = RowPath(list, row);
    const bool more = list.NextSelected(row) != -1;
    // A file that has gone since it was added ends the batch, as on the classic road.
    if (!PathFileExistsW(Widen(path).c_str())) {
      return true;
    }
    if (!convertAll) {
      CModernDialog dialog(nullptr, controls, path);
      const INT_PTR code = dialog.DoModal();
      if (code == kEndCancelled) {
        return false;
      }
      if (code != IDC_CONVERT && code != IDC_CONVERT_ALL) {
        list.SetSelected(row, false);
        row = list.NextSelected(row);
        continue;
      }
      convertAll = code == IDC_CONVERT_ALL;
    }
    if (take(path, more) == RowFate::Done) {
      list.DeleteRow(row);
      row = list.NextSelected(row - 1);
    } else {
      row = list.NextSelected(row);
    }
  }
  return true;
}

// "图标 NAME.ico 已保存 (8 个图像)".
std::wstring SavedText(const IconImages& images) {
  wchar_t text[512];
  std::swprintf(text, std::size(text), texts::kModernSavedFormat,
                Widen(FileNameOf(images.target)).c_str(), images.blocks.size());
  return text;
}

// What became of one icon: the pictures it holds (none when it was not written), and the
// status line's text (empty: the status line stays as it is).
struct IconOutcome {
  std::vector<std::string> converted;
  std::wstring status;
};

// Makes the request's icon and writes it. An icon that exists is replaced only when the
// user says so (Yes to all offered when `offerYesToAll`). Every failure has been shown by
// the time it returns.
IconOutcome MakeAndWrite(ModernBatch& batch, const IconRequest& request, bool offerYesToAll) {
  MessageBoxHost host(batch.owner);
  CIconBuilder builder(host);
  IconImages images = MakeIconImages(request, builder);
  const bool exists = !images.target.empty() && PathFileExistsW(Widen(images.target).c_str());
  if (exists && !batch.replaceAll) {
    const ReplaceAnswer answer = CReplaceQuestion(images.target, offerYesToAll).Ask();
    if (answer == ReplaceAnswer::No) return {};
    batch.replaceAll = answer == ReplaceAnswer::YesToAll;
  }
  const IconResult result = WriteIconImages(std::move(images), request, builder, batch.run);
  if (result.written != IconWriteStatus::Written) return {{}, Widen(texts::kConversionFailed)};
  IconOutcome outcome{{}, SavedText(result.images)};
  for (const PictureOutcome& picture : result.images.pictures) {
    if (picture.status == PictureOutcome::Status::Converted) {
      outcome.converted.push_back(picture.path);
    }
  }
  return outcome;
}

// The save dialog for the multi-image icon, proposing `proposed`; the path chosen, or
// nothing when the user cancelled.
std::optional<std::string> ChooseIconPath(HWND owner, const std::string& proposed) {
  std::wstring buffer = Widen(proposed);
  buffer.resize(std::max<std::size_t>(buffer.size() + 1, MAX_PATH * 4), L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = texts::kIconFileFilter;
  request.nFilterIndex = 1;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrDefExt = L"ico";
  request.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!CurrentShell().ChooseFileToSave(request)) return std::nullopt;
  return Narrow(buffer.c_str());
}

}  // namespace

void CMainDialog::OnBitmapConvertModern() {
  if (m_list.SelectedCount() == 0) {
    ReportEmptySelection();
    return;
  }
  ModernBatch batch;
  batch.owner = Hwnd();
  if (!m_multiResource) {
    RunModernDialogs(m_list, m_modernControls, [&](const std::string& path, bool more) {
      // The dialog ends with Convert only when its controls make a recipe.
      const IconOutcome outcome =
          MakeAndWrite(batch, {{path}, *RecipeFrom(m_modernControls), false, {}}, more);
      if (!outcome.status.empty()) m_status.SetText(outcome.status);
      return outcome.converted.empty() ? RowFate::Kept : RowFate::Done;
    });
    return;
  }
  std::vector<std::string> taken;
  const bool finished =
      RunModernDialogs(m_list, m_modernControls, [&](const std::string& path, bool) {
        taken.push_back(path);
        return RowFate::Kept;
      });
  if (!finished || taken.empty()) return;
  const std::optional<std::string> target =
      ChooseIconPath(Hwnd(), MultiIconPath(FolderOf(taken.back())));
  if (!target) return;
  const IconOutcome outcome =
      MakeAndWrite(batch, {taken, *RecipeFrom(m_modernControls), true, *target}, false);
  if (!outcome.status.empty()) m_status.SetText(outcome.status);
  const std::vector<std::string>& converted = outcome.converted;
  for (int row = m_list.ItemCount() - 1; row >= 0; --row) {
    if (m_list.IsSelected(row) &&
        std::find(converted.begin(), converted.end(), RowPath(m_list, row)) != converted.end()) {
      m_list.DeleteRow(row);
    }
  }
}

}  // namespace orvalen
