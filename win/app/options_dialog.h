// The options dialog, shown once for each bitmap of a batch (a PNG picture is read as the
// 32-bit bitmap it becomes): a 32x32 preview with the bitmap's size and depth, and the icon's size,
// stretching, transparency and colour depth. It ends with IDC_CONVERT (the conversion job ran),
// IDC_SKIP or IDCANCEL. A bitmap that cannot be read as the dialog opens gets the reader's message
// and the dialog ends at once, unseen, with IDC_SKIP.
#pragma once

#include <windows.h>

#include <span>

#include "convert/conversion_job.h"
#include "convert/icon_builder.h"
#include "convert/png_dib.h"
#include "dialog_model/options_rules.h"
#include "win/app/message_box_host.h"
#include "win/framework/dialog.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/window.h"

namespace orvalen {

class COptionsDialog : public MappedDialog<COptionsDialog>, public ConversionJobMembers {
 public:
  explicit COptionsDialog(Dialog* parent);
  ~COptionsDialog() override = default;

  static std::span<const MessageEntry<COptionsDialog>> GetMessageMap();

  // The transparent colour's three numbers as the boxes held them when the window closed,
  // whole (not cut to 8 bits). The batch sets them before each run and reads them after.
  int m_red = 0;
  int m_green = 0;
  int m_blue = 0;
  // The depth trackbar's position: where it starts, and where it stood at the latest
  // Convert. The batch sets it before each run and reads it after.
  int m_depthPos = kDefaultDepthPosition;

  // Ends a multi-image batch: writes the images converted so far that the last bitmap's
  // job has not written (the batch ended another way), with the long error box, owned by
  // `owner`, when that fails. m_writeResult then holds the result of the batch's write.
  void FinishMultiImageBatch(HWND owner);

 protected:
  void DoDataExchange() override;
  bool OnInitDialog() override;

 private:
  void OnConvert();
  void OnSkip();
  void OnDestroy();
  void OnPickColor();

  // What the controls hold, for the dialog's rules.
  OptionsControls ReadControls() const;
  void ShowBitmapPreview();
  void ShowPngPreview();
  void ProposeIconSize(int width, int height);
  void SetNumberText(int id, int value) const;

  MessageBoxHost m_readerHost;       // the reader's messages: boxes without an owner
  PngAsBitmapFiles m_files;          // a PNG row is read as the 32-bit bitmap it becomes
  CIconBuilder m_builder;            // lives as long as the dialog object, the whole batch
  Window m_preview;                  // IDC_PREVIEW
  Window m_depthSlider;              // IDC_DEPTH
  GdiObject m_previewBitmap;         // ours until the window ends
  COLORREF m_customColors[16] = {};  // the colour chooser's custom colours
};

}  // namespace orvalen
