#include "win/app/modern_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <iterator>

#include "base/decimal_text.h"
#include "convert/icon_builder.h"
#include "format/bitmap_reader.h"
#include "format/twin_reader.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/wide_text.h"
#include "win/framework/window.h"

namespace orvalen {

namespace {

constexpr int kSpinControls[] = {IDC_RED_SPIN, IDC_GREEN_SPIN, IDC_BLUE_SPIN};
constexpr int kColorControls[] = {IDC_RED,  IDC_RED_SPIN,  IDC_GREEN,     IDC_GREEN_SPIN,
                                  IDC_BLUE, IDC_BLUE_SPIN, IDC_PICK_COLOR};
// Low word the up-down's maximum (255), high word its minimum (0): as the colour numbers
// grow upwards.
constexpr LPARAM kSpinRange = MAKELPARAM(255, 0);

int SizeBox(std::size_t index) { return IDC_MODERN_SIZE_16 + static_cast<int>(index); }

void FillCombo(HWND dialog, int id, std::span<const wchar_t* const> entries) {
  for (const wchar_t* entry : entries) {
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
}

void Select(HWND dialog, int id, std::size_t index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
}

std::string DialogItemText(HWND dialog, int id) {
  return Narrow(Window(GetDlgItem(dialog, id)).Text());
}

// Whether a 32-bit picture's fourth bytes make alpha: not all 0 (the reader's rule for an
// opaque picture) and not all 255.
bool HasAlpha(const PackedDib& dib) {
  const BitmapInfoHeader header = dib.Header();
  if (header.biBitCount != 32) return false;
  bool anyVisible = false;
  bool anyClear = false;
  for (std::size_t i = header.biSize + ColorTableBytes(header) + 3; i < dib.Size(); i += 4) {
    anyVisible = anyVisible || dib.Data()[i] != 0;
    anyClear = anyClear || dib.Data()[i] != 0xFF;
  }
  return anyVisible && anyClear;
}

}  // namespace

CModernDialog::CModernDialog(Dialog* parent, ModernControls& controls, std::string path)
    : MappedDialog(IDD_MODERN, parent),
      m_controls(controls),
      m_path(std::move(path)),
      m_files(DefaultFileSystem()) {}

std::span<const MessageEntry<CModernDialog>> CModernDialog::GetMessageMap() {
  static const MessageEntry<CModernDialog> map[] = {
      MapCommand(IDC_MODERN_PRESET, &CModernDialog::OnPreset),
      MapCommand(IDC_MODERN_SIZE_16, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_20, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_24, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_32, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_40, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_48, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_64, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_72, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_96, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_128, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_SIZE_256, &CModernDialog::OnSizeClicked),
      MapCommand(IDC_MODERN_DEPTH, &CModernDialog::OnDepth),
      MapCommand(IDC_MODERN_FIT, &CModernDialog::OnChoice),
      MapCommand(IDC_MODERN_FILTER, &CModernDialog::OnChoice),
      MapCommand(IDC_MODERN_PNG, &CModernDialog::OnChoice),
      MapCommand(IDC_MODERN_TRANSPARENCY, &CModernDialog::OnChoice),
      MapCommand(IDC_PICK_COLOR, &CModernDialog::OnPickColor),
      MapCommand(IDC_SKIP, &CModernDialog::OnSkip),
      MapMessage(WM_DESTROY, &CModernDialog::OnDestroy),
  };
  return map;
}

bool CModernDialog::OnInitDialog() {
  MappedDialog::OnInitDialog();
  const HWND hwnd = Hwnd();
  if (!ShowPictureFacts()) {
    EndDialog(IDC_SKIP);
    return true;
  }
  FillCombo(hwnd, IDC_MODERN_PRESET, texts::kModernPresets);
  FillCombo(hwnd, IDC_MODERN_DEPTH, texts::kModernDepths);
  FillCombo(hwnd, IDC_MODERN_FIT, texts::kModernFits);
  FillCombo(hwnd, IDC_MODERN_FILTER, texts::kModernFilters);
  FillCombo(hwnd, IDC_MODERN_TRANSPARENCY, texts::kModernTransparencies);
  FillCombo(hwnd, IDC_MODERN_GROUND, texts::kModernGrounds);
  Select(hwnd, IDC_MODERN_GROUND, 0);
  for (const int spin : kSpinControls) {
    SendDlgItemMessageW(hwnd, spin, UDM_SETRANGE, 0, kSpinRange);
  }
  ShowControls();
  // Not until the engine's conversion is wired in: nothing converts yet.
  EnableWindow(GetDlgItem(hwnd, IDC_CONVERT), FALSE);
  EnableWindow(GetDlgItem(hwnd, IDC_CONVERT_ALL), FALSE);
  return true;  // the focus goes to the first tab stop, the preset list
}

bool CModernDialog::ShowPictureFacts() {
  CIconBuilder reader(m_readerHost, m_files);
  const std::unique_ptr<PackedDib> dib = reader.LoadBitmapFile(m_path);
  if (!dib) {
    return false;
  }
  const BitmapInfoHeader header = dib->Header();
  std::uint16_t bits = 0;
  bool alpha = false;
  if (const auto png = m_files.LatestPng(m_path)) {
    alpha = png->hasAlpha;
    bits = alpha ? 32 : 24;
  } else {
    alpha = HasAlpha(*dib);
    bits = StoredBitCount(m_files, m_path).value_or(header.biBitCount);
  }
  const std::wstring path = Widen(m_path);
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  wchar_t facts[512];
  std::swprintf(facts, std::size(facts), texts::kModernFactsFormat, name.c_str(),
                static_cast<unsigned>(header.biWidth), static_cast<unsigned>(header.biHeight),
                static_cast<unsigned>(bits),
                alpha ? texts::kModernHasAlpha : texts::kModernNoAlpha);
  SetDlgItemTextW(Hwnd(), IDC_MODERN_FACTS, facts);
  return true;
}

void CModernDialog::ShowControls() {
  const HWND hwnd = Hwnd();
  Select(hwnd, IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    CheckDlgButton(hwnd, SizeBox(i), m_controls.sizes[i] ? BST_CHECKED : BST_UNCHECKED);
  }
  Select(hwnd, IDC_MODERN_DEPTH, m_controls.depth);
  Select(hwnd, IDC_MODERN_FIT, m_controls.fit);
  Select(hwnd, IDC_MODERN_FILTER, m_controls.filter);
  CheckDlgButton(hwnd, IDC_MODERN_PNG, m_controls.pngFor256 ? BST_CHECKED : BST_UNCHECKED);
  Select(hwnd, IDC_MODERN_TRANSPARENCY, static_cast<std::size_t>(m_controls.transparency));
  SetDlgItemTextW(hwnd, IDC_RED, Widen(m_controls.redText).c_str());
  SetDlgItemTextW(hwnd, IDC_GREEN, Widen(m_controls.greenText).c_str());
  SetDlgItemTextW(hwnd, IDC_BLUE, Widen(m_controls.blueText).c_str());
  EnableDependentControls();
}

void CModernDialog::EnableDependentControls() {
  const HWND hwnd = Hwnd();
  EnableWindow(GetDlgItem(hwnd, IDC_MODERN_PNG), PngChoiceApplies(m_controls));
  const bool byColor = m_controls.transparency == ModernTransparency::Color;
  for (const int id : kColorControls) {
    EnableWindow(GetDlgItem(hwnd, id), byColor);
  }
}

int CModernDialog::Selection(int id) const {
  return static_cast<int>(SendDlgItemMessageW(Hwnd(), id, CB_GETCURSEL, 0, 0));
}

void CModernDialog::OnPreset() {
  const int preset = Selection(IDC_MODERN_PRESET);
  if (preset < 0) return;
  ChoosePreset(m_controls, static_cast<ModernPreset>(preset));
  ShowControls();
}

// Whichever box was clicked, each box that no longer matches the settings was.
void CModernDialog::OnSizeClicked() {
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    const bool checked = IsDlgButtonChecked(Hwnd(), SizeBox(i)) == BST_CHECKED;
    if (checked != m_controls.sizes[i]) {
      SetSizeChecked(m_controls, i, checked);
    }
  }
  Select(Hwnd(), IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
}

void CModernDialog::OnDepth() {
  const int depth = Selection(IDC_MODERN_DEPTH);
  if (depth < 0) return;
  ChooseDepth(m_controls, static_cast<std::size_t>(depth));
  Select(Hwnd(), IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
  EnableDependentControls();
}

void CModernDialog::OnChoice() {
  const auto index = [this](int id, std::size_t keep) {
    const int selected = Selection(id);
    return selected < 0 ? keep : static_cast<std::size_t>(selected);
  };
  m_controls.fit = index(IDC_MODERN_FIT, m_controls.fit);
  m_controls.filter = index(IDC_MODERN_FILTER, m_controls.filter);
  m_controls.pngFor256 = IsDlgButtonChecked(Hwnd(), IDC_MODERN_PNG) == BST_CHECKED;
  m_controls.transparency = static_cast<ModernTransparency>(
      index(IDC_MODERN_TRANSPARENCY, static_cast<std::size_t>(m_controls.transparency)));
  EnableDependentControls();
}

// The system's colour chooser, starting at the typed colour; a cancelled chooser changes
// nothing.
void CModernDialog::OnPickColor() {
  ReadColorTexts();
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = Hwnd();
  request.rgbResult =
      RGB(LeadingInt(m_controls.redText) & 0xFF, LeadingInt(m_controls.greenText) & 0xFF,
          LeadingInt(m_controls.blueText) & 0xFF);
  request.lpCustColors = m_customColors;
  request.Flags = CC_RGBINIT;
  if (!ChooseColorW(&request)) {
    return;
  }
  SetDlgItemTextW(Hwnd(), IDC_RED, std::to_wstring(GetRValue(request.rgbResult)).c_str());
  SetDlgItemTextW(Hwnd(), IDC_GREEN, std::to_wstring(GetGValue(request.rgbResult)).c_str());
  SetDlgItemTextW(Hwnd(), IDC_BLUE, std::to_wstring(GetBValue(request.rgbResult)).c_str());
}

void CModernDialog::OnSkip() { EndDialog(IDC_SKIP); }

void CModernDialog::ReadColorTexts() {
  m_controls.redText = DialogItemText(Hwnd(), IDC_RED);
  m_controls.greenText = DialogItemText(Hwnd(), IDC_GREEN);
  m_controls.blueText = DialogItemText(Hwnd(), IDC_BLUE);
}

// However the dialog ends, the typed colour carries with the other settings. A dialog that
// ended before it was shown has left them as they were.
void CModernDialog::OnDestroy() {
  Default();
  if (SendDlgItemMessageW(Hwnd(), IDC_MODERN_PRESET, CB_GETCOUNT, 0, 0) > 0) {
    ReadColorTexts();
  }
}

}  // namespace orvalen
