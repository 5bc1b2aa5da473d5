// The modern icon dialog, shown once for each picture of a batch: the recipe's controls
// (preset, sizes, depth, fit, resampling, PNG at 256, transparency), the preview and the
// picture's facts. Its controls read and write one ModernControls that outlives it, so
// the settings carry to the next picture and the next batch. It ends with IDC_CONVERT,
// IDC_CONVERT_ALL, IDC_MODERN_SAVE_AS (the icon to go where a save dialog said), IDC_SKIP or
// IDCANCEL. The batch reads the picture's facts before it shows
// the dialog.
//
// The preview shows every image of the current picture as the recipe makes it, made off
// the GUI thread by a PreviewWorker and drawn on the chosen ground at the chosen zoom, each
// with its size under it (dialog_model/preview_canvas.h); it follows every change of the
// controls, and says so while the new images are being made.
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

#include "convert/icon_conversion.h"
#include "dialog_model/modern_rules.h"
#include "dialog_model/preview_canvas.h"
#include "win/app/preview_worker.h"
#include "win/framework/dialog.h"

namespace orvalen {

// The preview's scale in `dialog` at `zoom`: the zoom at the dialog's DPI, and its labels'
// band as high as a line of the dialog's font and as wide as "256".
PreviewScale PreviewScaleOf(HWND dialog, PreviewZoom zoom);

class CModernDialog : public MappedDialog<CModernDialog> {
 public:
  // `facts`: the picture's, read before (the dialog reads no file itself), and whether it has
  // alpha (`hasAlpha`, PictureHasAlpha). `offerSaveAs`:
  // Save as is enabled (not in multi-image mode, where the icon is saved once at the end).
  CModernDialog(Dialog* parent, ModernControls& controls, PreviewView& view, std::string path,
                const PictureFacts& facts, bool hasAlpha, bool offerSaveAs);

  // Where the user chose to save the icon when the dialog ended with IDC_MODERN_SAVE_AS;
  // empty otherwise.
  const std::string& SaveTarget() const { return m_saveTarget; }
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
  void OnSaveAs();
  void OnColorText();
  void OnGround();  // ground or zoom: draws the preview again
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
  // The picture's name, size, depth and whether it has alpha.
  void ShowPictureFacts();
  int Selection(int id) const;

  void DrawLabels(HDC dc, const RECT& area, PreviewScale scale) const;

  ModernControls& m_controls;
  PreviewView& m_view;
  std::string m_path;
  PictureFacts m_facts;
  bool m_hasAlpha;
  bool m_offerSaveAs;
  std::string m_saveTarget;
  COLORREF m_customColors[16] = {};  // the colour chooser's custom colours
  bool m_showingControls = false;    // the controls are being set from m_controls
  std::unique_ptr<PreviewWorker> m_preview;
  std::optional<ModernControls> m_previewed;  // what the worker was last asked for
  std::vector<RgbaImage> m_previewImages;     // what the preview shows
  bool m_previewPending = false;              // the worker is making the images asked for
};

}  // namespace orvalen
