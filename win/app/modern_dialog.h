// The modern icon dialog, shown once for each picture of a batch: the recipe's controls
// (preset, sizes, depth, fit, resampling, margin, PNG at 256, transparency and the automatic
// ground's tolerance), the preview and the picture's facts. Its controls read and write one
// ModernControls that outlives it, so the settings carry to the next picture and the next batch. It
// ends with IDC_CONVERT, IDC_CONVERT_ALL, IDC_MODERN_SAVE_AS (the icon to go where a save dialog
// said), IDC_SKIP or IDCANCEL. The batch reads the picture's facts before it shows the dialog.
//
// The preview shows every image of the icon the recipe makes, made off the GUI thread by a
// PreviewWorker and drawn on the chosen ground at the chosen zoom, each with its size under
// it (dialog_model/preview_canvas.h); it follows every change of the controls, and says so
// while the new images are being made. Its icon is the current picture's; in multi-image
// mode, the icon of the pictures taken so far and this one, each size from its best
// picture, each image with the name of the picture it came from under its size.
//
// The dialog converts nothing itself: Convert and Convert all end it (the batch then
// converts with the settings it leaves, writing the preview's images when they answer its
// request: TakePreview), and are disabled while no size is checked.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/icon_conversion.h"
#include "dialog_model/modern_rules.h"
#include "dialog_model/preview_canvas.h"
#include "dialog_model/preview_icon.h"
#include "win/app/background_task.h"
#include "win/app/preview_worker.h"
#include "win/framework/dialog.h"

namespace orvalen {

// The preview's scale in `dialog` at `zoom`: the zoom at the dialog's DPI, and its labels'
// band as high as a line of the dialog's font and as wide as "256". With `pictures` (multi-
// image mode) the band has a second line for the picture's name, and is as wide as the
// widest name, up to four times the width of "256".
PreviewScale PreviewScaleOf(HWND dialog, PreviewZoom zoom,
                            std::span<const std::string> pictures = {});

class CModernDialog : public MappedDialog<CModernDialog> {
 public:
  // `pictures`: the icon's, the dialog's own last (before it, in `multiImage` mode, those
  // taken already). `facts`: the dialog's picture's, read from its headers before (the
  // dialog reads no file on its thread); when they allow alpha, whether a pixel is less than
  // opaque (PictureHasAlpha) is read off the thread while the dialog shows. Save as is
  // offered unless `multiImage` (the icon is then saved once at the end).
  CModernDialog(Dialog* parent, ModernControls& controls, PreviewView& view,
                std::vector<std::string> pictures, bool multiImage, const PictureFacts& facts);

  // Where the user chose to save the icon when the dialog ended with IDC_MODERN_SAVE_AS;
  // empty otherwise.
  const std::string& SaveTarget() const { return m_saveTarget; }
  // The preview of the controls as the dialog ended, when it was ready: the images a
  // conversion of the same request writes (PreviewIcon::Answers).
  std::optional<PreviewIcon> TakePreview() { return std::exchange(m_previewIcon, std::nullopt); }
  ~CModernDialog() override = default;

  static std::span<const MessageEntry<CModernDialog>> GetMessageMap();

 protected:
  bool OnInitDialog() override;

 private:
  void OnPreset();
  void OnSizeClicked();
  void OnDepth();
  void OnChoice();  // fit, resampling, PNG, transparency: no rule beyond keeping them
  // After any choice but a preset, size or depth: the preset kept truthful, the preview asked.
  void OnRecipeChoice();
  void OnPickColor();
  void OnConvert();
  void OnConvertAll();
  void OnSaveAs();
  void OnColorText();
  void OnToleranceText();
  void OnMarginText();
  void OnGround();  // ground or zoom: draws the preview again
  void OnPreviewReady();
  void OnAlphaKnown();
  void OnTimer(WPARAM id, LPARAM);
  void OnDrawItem(WPARAM, LPARAM lParam);
  // Asks the worker for the images of the recipe the controls now make (once it is there).
  void RequestPreview();
  void OnSkip();
  void OnDestroy();

  // The controls as m_controls holds them, and the enabled state that follows from them.
  void ShowControls();
  void EnableDependentControls();
  void ReadColorTexts();
  // The number in the box `id`, at most `largest`; a larger one typed is shown as `largest`.
  std::uint32_t ReadNumberBox(int id, std::uint32_t largest);
  // The picture's name, size, depth and whether it has alpha (or that it is being read).
  void ShowPictureFacts();
  int Selection(int id) const;

  void DrawLabels(HDC dc, const RECT& area, PreviewScale scale) const;
  // The images the preview shows (none while they are being made).
  std::span<const RgbaImage> PreviewImages() const;
  // The pictures whose names the labels carry: in multi-image mode the icon's, else none.
  std::span<const std::string> LabelledPictures() const;

  ModernControls& m_controls;
  PreviewView& m_view;
  std::vector<std::string> m_pictures;
  bool m_multiImage;
  PictureFacts m_facts;
  std::optional<bool> m_hasAlpha;  // nothing while it is being read
  std::unique_ptr<BackgroundTask<bool>> m_alphaCheck;
  std::string m_saveTarget;
  COLORREF m_customColors[16] = {};  // the colour chooser's custom colours
  bool m_showingControls = false;    // the controls are being set from m_controls
  // The controls show m_controls: from then on a text typed is the user's (before, setting
  // the spins' ranges may write their boxes).
  bool m_controlsShown = false;
  std::unique_ptr<PreviewWorker> m_preview;
  std::optional<ModernControls> m_previewed;  // what the worker was last asked for
  std::optional<PreviewIcon> m_previewIcon;   // what the preview shows
  bool m_previewPending = false;              // the worker is making the images asked for
};

}  // namespace orvalen
