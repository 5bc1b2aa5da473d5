// The modern batch: shows the modern icon dialog for the selected rows of the list, one
// after another, top to bottom, with the settings the main window keeps. A skipped row
// stays, deselected; Cancel ends the batch.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "dialog_model/options_rules.h"
#include "win/app/bitmap_rows.h"
#include "win/app/main_dialog.h"
#include "win/app/modern_dialog.h"
#include "win/framework/wide_text.h"

namespace orvalen {

void CMainDialog::OnBitmapConvertModern() {
  if (m_list.SelectedCount() == 0) {
    ReportEmptySelection();
    return;
  }
  for (;;) {
    const int row = m_list.NextSelected(-1);
    const bool more = m_list.NextSelected(row) != -1;
    const std::string path = RowPath(m_list, row);
    // A file that has gone since it was added ends the batch, as on the classic road.
    if (!PathFileExistsW(Widen(path).c_str())) {
      break;
    }
    CModernDialog dialog(nullptr, m_modernControls, path);
    if (dialog.DoModal() == kEndCancelled) {
      break;
    }
    m_list.SetSelected(row, false);
    if (!more) {
      break;
    }
  }
}

}  // namespace orvalen
