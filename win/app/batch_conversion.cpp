// The batch: converts the selected rows of the list one after another, top to bottom,
// through the options dialog. A converted row leaves the list, a skipped row loses its
// selection, Cancel (or a failed single-image write) ends the batch. A multi-image batch
// writes the images it converted however it ends.
#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "convert/conversion_job.h"
#include "convert/conversion_run.h"
#include "convert/texts.h"
#include "dialog_model/options_rules.h"
#include "format/icon_image.h"
#include "win/app/bitmap_rows.h"
#include "win/app/main_dialog.h"
#include "win/app/options_dialog.h"
#include "win/app/texts.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// A converted row of a multi-image batch, as it was in the list: it comes back if the
// icon that should hold its image cannot be written.
struct ConvertedRow {
  std::string path;
  int image;
};

}  // namespace

void CMainDialog::ReportEmptySelection() {
  MessageBoxW(Hwnd(), texts::kNoImageInList, texts::kConvertCaption, MB_OK | MB_ICONWARNING);
}

void CMainDialog::OnBitmapConvert() {
  COptionsDialog options(nullptr);
  IconSet iconSet;
  CarriedOptions carried;
  std::wstring status;
  std::vector<ConvertedRow> convertedRows;

  // The batch's icons: none replaces an earlier one, and their renames reach the disk
  // together when the batch ends.
  ConversionRun run(DefaultFileSystem());
  options.m_run = &run;
  options.m_iconSet = &iconSet;
  options.m_imageIndex = 0;
  options.m_multiResource = m_multiResource;
  options.m_isLast = false;
  options.m_imageCount = m_list.SelectedCount();

  if (m_list.SelectedCount() == 0) {
    ReportEmptySelection();
    return;
  }
  for (;;) {
    const int row = m_list.NextSelected(-1);
    const bool more = m_list.NextSelected(row) != -1;
    const std::string path = RowPath(m_list, row);
    // A file that has gone since it was added ends the batch without a word: the rows
    // still selected show where it stopped.
    if (!PathFileExistsW(Widen(path).c_str()) || path == "\\") {
      break;
    }
    options.m_path = path;
    options.m_red = carried.red;
    options.m_green = carried.green;
    options.m_blue = carried.blue;
    options.m_depthPos = carried.depthPosition;
    if (options.m_imageIndex == options.m_imageCount - 1) {
      options.m_isLast = true;
    }
    const INT_PTR code = options.DoModal();
    if (m_multiResource) {
      ++options.m_imageIndex;
    }
    carried = {options.m_red, options.m_green, options.m_blue, options.m_depthPos};

    if (code == kEndConverted) {
      const std::wstring name = m_list.ItemText(row, kNameColumn);
      if (m_multiResource) {
        convertedRows.push_back({path, m_list.ItemImage(row)});
      }
      m_list.DeleteRow(row);
      status = m_multiResource
                   ? std::wstring(texts::kSavedMultiImage)
                   : texts::kSavedSingleImagePrefix + name + texts::kSavedSingleImageSuffix;
    } else if (code == kEndCancelled) {
      m_status.SetText(Widen(texts::kConversionFailed));
      break;
    } else {
      m_list.SetSelected(row, false);
    }
    m_status.SetText(status);
    if (!more) {
      break;
    }
    if (m_list.SelectedCount() == 0) {
      ReportEmptySelection();
      break;
    }
  }
  if (!m_multiResource) {
    return;
  }
  // However the batch ended, the images it converted go into the icon: the last row's job
  // has written them, or they are written now. If that write failed (its box has been
  // shown), their rows come back, selected.
  options.FinishMultiImageBatch(Hwnd());
  if (options.m_writeResult == IconWriteStatus::Written) {
    m_status.SetText(texts::kSavedMultiImage);
  } else if (options.m_writeResult) {
    for (const ConvertedRow& row : convertedRows) {
      AppendPathRow(m_list, row.path, row.image);
      m_list.SetSelected(m_list.ItemCount() - 1, true);
    }
    m_status.SetText(Widen(texts::kConversionFailed));
  }
}

}  // namespace orvalen
