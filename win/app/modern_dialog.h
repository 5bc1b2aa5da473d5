// The modern icon dialog, shown once for each picture of a batch: the recipe's controls
// (preset, sizes, depth, fit, resampling, PNG at 256, transparency), the preview and the
// picture's facts. Its controls read and write one ModernControls that outlives it, so
// the settings carry to the next picture and the next batch. It ends with IDC_CONVERT,
// IDC_CONVERT_ALL, IDC_SKIP or IDCANCEL. A picture that cannot be read gets the reader's
// message and the dialog ends at once, unseen, with IDC_SKIP.
//
// The preview shows every image of the current picture as the recipe makes it, made off
// the GUI thread by a PreviewWorker and drawn one to one on the chosen ground
// (dialog_model/preview_canvas.h); it follows every change of the controls.
//
// The dialog converts nothing itself: Convert and Convert all end it (the batch then
// converts with the settings it leaves), and are disabled while no size is checked.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/png_dib.h"
#include "dialog_model/modern_rules.h"
#include "win/app/message_box_host.h"
#include "win/app/preview_worker.h"
#include "win/framework/dialog.h"

namespace orvalen {

class CModernDialog : public MappedDialog<CModernDialog> {
 public:
  CModernDialog(Dialog* parent, ModernControls& controls, std::string path);
  ~CModernDialog() override = default;

  static std::span<const MessageEntry<CModernDialog>> GetMessageMap();

 protected:
  bool OnInitDialog() override;

 private:
  void OnPreset();
  void OnSizeClicked();
  void OnDepth();
  void OnChoice();  // fit, resampling, PNG, transparency: no rule beyond keeping them
  void OnPickColor();
  void OnConvert();
  void OnConvertAll();
  void OnColorText();
  void OnGround();  // draws the preview again
  void OnPreviewReady();
  void OnDrawItem(WPARAM, LPARAM lParam);
  // Asks the worker for the images of the recipe the controls now make.
  void RequestPreview();
  void OnSkip();
  void OnDestroy();

  // The controls as m_controls holds them, and the enabled state that follows from them.
  void ShowControls();
  void EnableDependentControls();
  void ReadColorTexts();
  // The picture's name, size, depth and whether it has alpha; false when it cannot be
  // read (the reader has said why).
  bool ShowPictureFacts();
  int Selection(int id) const;

  ModernControls& m_controls;
  std::string m_path;
  MessageBoxHost m_readerHost;  // the reader's messages: boxes without an owner
  PngAsBitmapFiles m_files;
  COLORREF m_customColors[16] = {};  // the colour chooser's custom colours
  bool m_showingControls = false;    // the controls are being set from m_controls
  std::unique_ptr<PreviewWorker> m_preview;
  std::optional<ModernControls> m_previewed;  // what the worker was last asked for
  std::vector<RgbaImage> m_previewImages;     // what the preview shows
};

}  // namespace orvalen
