// The modern icon dialog, shown once for each picture of a batch: the recipe's controls
// (preset, sizes, depth, fit, resampling, PNG at 256, transparency), the preview and the
// picture's facts. Its controls read and write one ModernControls that outlives it, so
// the settings carry to the next picture and the next batch. It ends with IDC_CONVERT,
// IDC_CONVERT_ALL, IDC_SKIP or IDCANCEL. A picture that cannot be read gets the reader's
// message and the dialog ends at once, unseen, with IDC_SKIP.
//
// This first version shows and keeps the settings; the preview stays empty and the two
// Convert buttons stay disabled until the engine's conversion (convert/icon_conversion.h)
// is wired in.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "convert/png_dib.h"
#include "dialog_model/modern_rules.h"
#include "win/app/message_box_host.h"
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
};

}  // namespace orvalen
