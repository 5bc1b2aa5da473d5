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

#include "base/file_system.h"
#include "convert/conversion_job.h"
#include "convert/failure_wording.h"
#include "convert/icon_conversion.h"
#include "convert/texts.h"
#include "dialog_model/options_rules.h"
#include "win/app/batch_progress.h"
#include "win/app/bitmap_rows.h"
#include "win/app/failure_box.h"
#include "win/app/icon_save_dialog.h"
#include "win/app/main_dialog.h"
#include "win/app/modern_dialog.h"
#include "win/app/off_thread.h"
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

// The facts of the picture at `path`, read from its headers off the window's thread; nothing
// when it cannot be read, its box then shown. (Whether it has alpha the dialog finds out.)
std::optional<PictureFacts> ReadFactsOffThread(HWND owner, const std::string& path) {
  FailureCollector host;
  std::optional<PictureFacts> facts;
  RunOffThread(owner, [&] {
    CIconBuilder reader(host);
    facts = ReadPictureFacts(reader, path);
  });
  if (!facts) {
    ShowFailureBox(owner, path, host.First().value_or(Failure{path, texts::kReadFileError}));
  }
  return facts;
}

// How many rows are selected from `row` on, `row` with them.
int SelectedFrom(const ListControl& list, int row) {
  int count = 0;
  for (; row != -1; row = list.NextSelected(row)) ++count;
  return count;
}

// One row taken: its picture, whether more rows follow, where its icon goes (empty: beside
// the picture), and the preview its dialog ended with (none after Convert all).
struct TakenRow {
  std::string path;
  bool more = false;
  std::string target;
  std::optional<PreviewIcon> preview;
};

// Shows the dialog for each selected row in turn (none after Convert all) and hands each
// row taken to `take`. Save as is offered unless `multiImage`. False when cancelled.
bool RunModernDialogs(HWND owner, ListControl& list, ModernControls& controls, PreviewView& view,
                      bool multiImage, const std::function<RowFate(TakenRow&)>& take) {
  bool convertAll = false;
  std::optional<BatchProgress> progress;  // while Convert all goes through the rest
  int taken = 0;
  std::vector<std::string> pictures;  // multi-image mode: the icon's pictures so far
  for (int row = list.NextSelected(-1); row != -1;) {
    if (progress && progress->StopAsked()) break;
    const std::string path = RowPath(list, row);
    const bool more = list.NextSelected(row) != -1;
    std::string target;
    std::optional<PreviewIcon> preview;
    if (!convertAll) {
      // A picture that cannot be read, or has gone since it was listed, gets its box and no
      // dialog; the batch goes on.
      const std::optional<PictureFacts> facts = ReadFactsOffThread(owner, path);
      if (!facts) {
        list.SetSelected(row, false);
        row = list.NextSelected(row);
        continue;
      }
      std::vector<std::string> icon = pictures;
      icon.push_back(path);
      CModernDialog dialog(nullptr, controls, view, std::move(icon), multiImage, *facts);
      const INT_PTR code = dialog.DoModal();
      if (code == kEndCancelled) {
        return false;
      }
      if (code != IDC_CONVERT && code != IDC_CONVERT_ALL && code != IDC_MODERN_SAVE_AS) {
        list.SetSelected(row, false);
        row = list.NextSelected(row);
        continue;
      }
      convertAll = code == IDC_CONVERT_ALL;
      target = dialog.SaveTarget();
      preview = dialog.TakePreview();
      if (convertAll) progress.emplace(owner, SelectedFrom(list, row));
    }
    if (progress) progress->Show(++taken, path);
    if (multiImage) pictures.push_back(path);
    TakenRow takenRow{path, more, target, std::move(preview)};
    if (take(takenRow) == RowFate::Done) {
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

// The images of the request's icon: the preview's when it answers the request (nothing made
// again), else made off the window's thread.
IconImages ImagesFor(ModernBatch& batch, const IconRequest& request,
                     std::optional<PreviewIcon> preview, CIconBuilder& builder) {
  if (!preview || !preview->Answers(request)) {
    IconImages images;
    RunOffThread(batch.owner, [&] { images = MakeIconImages(request, builder); });
    return images;
  }
  IconImages images = std::move(preview->made);
  if (!request.target.empty()) images.target = request.target;  // as MakeIconImages sets it
  return images;
}

// Makes the request's icon, or takes the preview's images of it, and writes it. A target
// that is a folder or another non-file is refused before anything else; an icon that exists
// is replaced only when the user says so (Yes to all offered when `offerYesToAll`). A
// failure has shown its one box by the time it returns.
IconOutcome MakeAndWrite(ModernBatch& batch, const IconRequest& request, bool offerYesToAll,
                         std::optional<PreviewIcon> preview) {
  FailureCollector host;
  CIconBuilder builder(host);
  const std::string& firstPicture = request.pictures.front();
  const std::string target = request.target.empty() ? SingleIconPath(firstPicture) : request.target;
  if (IsNonFileAt(target)) {
    ShowFailureBox(batch.owner, firstPicture, {target, NotRegularFileWording(Language::Chinese)});
    return {{}, Widen(texts::kConversionFailed)};
  }
  IconImages images = ImagesFor(batch, request, std::move(preview), builder);
  const bool exists = !images.target.empty() && PathFileExistsW(Widen(images.target).c_str());
  if (exists && !batch.replaceAll) {
    const ReplaceAnswer answer = CReplaceQuestion(images.target, offerYesToAll).Ask();
    if (answer == ReplaceAnswer::No) return {};
    batch.replaceAll = answer == ReplaceAnswer::YesToAll;
  }
  IconResult result;
  RunOffThread(batch.owner,
               [&] { result = WriteIconImages(std::move(images), request, builder, batch.run); });
  if (const std::optional<Failure> failure = FailureOf(result, host)) {
    ShowFailureBox(batch.owner, firstPicture, *failure);
  }
  if (result.written != IconWriteStatus::Written) return {{}, Widen(texts::kConversionFailed)};
  IconOutcome outcome{{}, SavedText(result.images)};
  for (const PictureOutcome& picture : result.images.pictures) {
    if (picture.status == PictureOutcome::Status::Converted) {
      outcome.converted.push_back(picture.path);
    }
  }
  return outcome;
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
    RunModernDialogs(Hwnd(), m_list, m_modernControls, m_previewView, false, [&](TakenRow& row) {
      // The dialog ends with Convert only when its controls make a recipe.
      const IconOutcome outcome =
          MakeAndWrite(batch, {{row.path}, *RecipeFrom(m_modernControls), false, row.target},
                       row.more, std::move(row.preview));
      if (!outcome.status.empty()) m_status.SetText(outcome.status);
      return outcome.converted.empty() ? RowFate::Kept : RowFate::Done;
    });
    return;
  }
  std::vector<std::string> taken;
  std::optional<PreviewIcon> lastPreview;  // of the last dialog, which showed the whole icon
  const bool finished =
      RunModernDialogs(Hwnd(), m_list, m_modernControls, m_previewView, true, [&](TakenRow& row) {
        taken.push_back(row.path);
        lastPreview = std::move(row.preview);
        return RowFate::Kept;
      });
  if (!finished || taken.empty()) return;
  const std::optional<std::string> target =
      ChooseIconPath(Hwnd(), MultiIconPath(FolderOf(taken.back())));
  if (!target) return;
  const IconOutcome outcome = MakeAndWrite(
      batch, {taken, *RecipeFrom(m_modernControls), true, *target}, false, std::move(lastPreview));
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
