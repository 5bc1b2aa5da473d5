// The main window: the bitmap list, the status line, the side picture and the instructions,
// with the menu bar, the accelerators, the list's context menu and two system-menu entries
// (About, keep on top).
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "dialog_model/modern_rules.h"
#include "dialog_model/preview_canvas.h"
#include "win/app/user_settings.h"
#include "win/framework/dialog.h"
#include "win/framework/image_list.h"
#include "win/framework/list_control.h"
#include "win/framework/menu.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/window.h"

namespace orvalen {

class CMainDialog : public MappedDialog<CMainDialog> {
 public:
  // `startFiles` (full paths) are in the list when the window comes up.
  explicit CMainDialog(Dialog* parent, std::vector<std::string> startFiles = {});
  ~CMainDialog() override = default;

  static std::span<const MessageEntry<CMainDialog>> GetMessageMap();

  // The settings it starts with (before DoModal), and those it ends with.
  void UseSettings(const UserSettings& settings);
  UserSettings Settings() const;

 protected:
  void DoDataExchange() override;
  // Keys go through the accelerator table before the dialog's own keyboard handling, so
  // Enter and Escape arrive as the convert and quit commands, never as OK or Cancel.
  bool PreTranslateMessage(MSG& msg) override;
  bool OnInitDialog() override;

 private:
  // The window itself.
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnDestroy();
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnFileQuit();
  void OnRClickBitmapList(NMHDR* header, LRESULT* result);
  void ToggleTopMost();
  // Moved to a display of another scale: takes the rectangle the system suggests and sizes
  // the list's columns for the new DPI.
  void OnDpiChanged(WPARAM wParam, LPARAM lParam);
  void SizeColumns(UINT dpi);
  // The rows' small image at `dpi`: the list's image list made again at that size.
  void ShowRowImageAtDpi(UINT dpi);
  // Appends a row for each of `paths` the list does not hold yet, in order.
  void AppendNewRows(const std::vector<std::string>& paths, int image);

  // About box and help.
  void OnHelpAbout();
  void OpenReadme();

  // The list's commands (list_commands.cpp).
  void OnFileAddImages();
  void OnBitmapRemove();
  void OnBitmapProperties();
  void OnBitmapSelectAll();
  void OnBitmapInvertSelection();
  void OnDropFiles(HDROP drop);
  // Appends a row for each path not yet listed, in the order given.
  void ListFiles(const std::vector<std::string>& paths);

  // The batch conversion of the selected rows (batch_conversion.cpp), and the switch
  // between one icon per bitmap and one icon of many images.
  void OnBitmapConvert();
  void OnBitmapMultiResource();
  void ReportEmptySelection();
  // The modern icon dialog for the selected rows (modern_batch.cpp).
  void OnBitmapConvertModern();
  // The selected icons' images as PNG files in a folder the user chooses (extract_images.cpp).
  void OnBitmapExtractImages();
  // The paths of the selected rows that name icons or cursors, top to bottom.
  std::vector<std::string> SelectedIcons() const;

  Window m_status;                        // IDC_STATUS, the status line
  ListControl m_list;                     // IDC_BITMAP_LIST
  Menu m_mainMenu;                        // the menu bar: a fresh copy of IDR_MAIN_MENU
  Menu m_contextMenu;                     // the list's context menu
  HMENU m_systemMenu = nullptr;           // the window's system menu, which the system owns
  HICON m_hIcon;                          // IDI_APP
  GdiObject m_sidePicture;                // the side picture at a DPI other than 96
  HACCEL m_hAccel = nullptr;              // IDR_ACCELERATORS
  bool m_multiResource = false;           // multi-image mode
  bool m_topMost = false;                 // the window stays above all others
  DWORD m_addImagesFilter = 1;            // the file dialog's filter, the one used last
  std::wstring m_addImagesFolder;         // the folder it was last used in; empty: none yet
  ModernControls m_modernControls;        // the modern dialog's settings, kept from batch to batch
  PreviewView m_previewView;              // how its preview is shown, kept likewise
  std::vector<std::string> m_startFiles;  // listed as the window comes up
};

}  // namespace orvalen
