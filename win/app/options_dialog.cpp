#include "win/app/options_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <new>
#include <string>

#include "base/decimal_text.h"
#include "convert/texts.h"
#include "format/twin_reader.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

constexpr int kSpinControls[] = {IDC_RED_SPIN, IDC_GREEN_SPIN, IDC_BLUE_SPIN};
// Low word the up-down's maximum (0), high word its minimum (255): the up arrow and the Up
// key lower the number.
constexpr LPARAM kSpinRange = 0x00FF0000;
constexpr int kDepthPositions = 4;
constexpr int kPreviewSize = 32;

std::string DialogItemText(HWND dialog, int id) {
  return Narrow(Window(GetDlgItem(dialog, id)).Text());
}

}  // namespace

COptionsDialog::COptionsDialog(Dialog* parent)
    : MappedDialog(IDD_OPTIONS, parent),
      m_files(DefaultFileSystem()),
      m_builder(m_readerHost, m_files) {}

std::span<const MessageEntry<COptionsDialog>> COptionsDialog::GetMessageMap() {
  static const MessageEntry<COptionsDialog> map[] = {
      MapCommand(IDC_CONVERT, &COptionsDialog::OnConvert),
      MapCommand(IDC_SKIP, &COptionsDialog::OnSkip),
      MapMessage(WM_DESTROY, &COptionsDialog::OnDestroy),
      MapCommand(IDC_PICK_COLOR, &COptionsDialog::OnPickColor),
  };
  return map;
}

void COptionsDialog::DoDataExchange() {
  BindControl(m_preview, IDC_PREVIEW);
  BindControl(m_depthSlider, IDC_DEPTH);
}

bool COptionsDialog::OnInitDialog() {
  MappedDialog::OnInitDialog();
  const HWND hwnd = Hwnd();
  for (const int spin : kSpinControls) {
    SendDlgItemMessageW(hwnd, spin, UDM_SETRANGE, 0, kSpinRange);
  }
  SendMessageW(m_depthSlider.Hwnd(), TBM_SETRANGE, TRUE, MAKELPARAM(0, kDepthPositions - 1));
  SetDlgItemTextW(hwnd, IDC_BITMAP_INFO, texts::kBitmapInfoPending);
  SetNumberText(IDC_RED, m_red);
  SetNumberText(IDC_GREEN, m_green);
  SetNumberText(IDC_BLUE, m_blue);
  SendMessageW(m_depthSlider.Hwnd(), TBM_SETPOS, TRUE, m_depthPos);

  // Only the header is read here, with every check of the full read. A bitmap that cannot
  // be read has had the reader's message; the dialog ends before it is shown.
  const std::optional<BitmapInfoHeader> header = m_builder.CheckBitmapFile(m_path);
  if (!header) {
    EndDialog(kEndSkipped);
    return true;
  }
  // The file's own bit count: a bitmap read through its twin (5-6-5, RLE, 2 bits...) is
  // shown as the file states it, a PNG picture as 32 bits with alpha and 24 without.
  std::uint16_t bits = 0;
  if (const auto png = m_files.LatestPng(m_path)) {
    ShowPngPreview();
    bits = png->hasAlpha ? 32 : 24;
  } else {
    ShowBitmapPreview();
    bits = StoredBitCount(m_builder.Files(), m_path).value_or(header->biBitCount);
  }
  wchar_t info[64];
  std::swprintf(info, std::size(info), texts::kBitmapInfoFormat, static_cast<int>(header->biWidth),
                static_cast<int>(header->biHeight), static_cast<int>(bits));
  SetDlgItemTextW(hwnd, IDC_BITMAP_INFO, info);
  ProposeIconSize(header->biWidth, header->biHeight);
  CheckDlgButton(hwnd, IDC_TRANSPARENT, BST_CHECKED);
  CheckDlgButton(hwnd, IDC_AUTO_MASK, BST_CHECKED);
  return true;  // the focus goes to the first tab stop, the red box
}

// The file scaled to 32x32 by the system's loader; a file it cannot load leaves the
// preview empty.
void COptionsDialog::ShowBitmapPreview() {
  m_previewBitmap.Reset(LoadImageW(nullptr, Widen(m_path).c_str(), IMAGE_BITMAP, kPreviewSize,
                                   kPreviewSize, LR_LOADFROMFILE));
  if (m_previewBitmap) {
    SendMessageW(m_preview.Hwnd(), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(m_previewBitmap.Get()));
  }
}

// 16x16 and 32x32 bitmaps keep their size; every other one is stretched to 48x48.
// The system's loader cannot read PNG: the picture as read is scaled to 32x32 (the pixel
// under each centre) over the dialog's colour, as its alpha shows it. A picture that cannot
// be read leaves the preview empty.
void COptionsDialog::ShowPngPreview() {
  const auto dib = ReadBitmapFile(m_files, m_path);
  if (!dib) {
    return;
  }
  const BitmapInfoHeader header = (*dib)->Header();
  const auto width = static_cast<std::uint32_t>(header.biWidth);
  const auto height = static_cast<std::uint32_t>(header.biHeight);
  const std::uint8_t* rows = (*dib)->Data() + header.biSize;
  const std::uint32_t side = kPreviewSize;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kPreviewSize;
  info.bmiHeader.biHeight = -kPreviewSize;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  m_previewBitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!m_previewBitmap || bits == nullptr) {
    return;
  }
  const COLORREF ground = GetSysColor(COLOR_3DFACE);
  const std::uint32_t groundBgr[3] = {GetBValue(ground), GetGValue(ground), GetRValue(ground)};
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::uint32_t y = 0; y < side; ++y) {
    const std::uint32_t row = height - 1 - (2 * y + 1) * height / (2 * side);
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::uint32_t column = (2 * x + 1) * width / (2 * side);
      const std::uint8_t* pixel = rows + (std::size_t{row} * width + column) * 4;
      const std::uint32_t alpha = pixel[3];
      for (int c = 0; c < 3; ++c) {
        *out++ = static_cast<std::uint8_t>((pixel[c] * alpha + groundBgr[c] * (255 - alpha) + 127) /
                                           255);
      }
      *out++ = 0;
    }
  }
  SendMessageW(m_preview.Hwnd(), STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(m_previewBitmap.Get()));
}

void COptionsDialog::ProposeIconSize(int width, int height) {
  int size = IDC_SIZE_48;
  if (width == 16 && height == 16) {
    size = IDC_SIZE_16;
  } else if (width == 32 && height == 32) {
    size = IDC_SIZE_32;
  }
  SendDlgItemMessageW(Hwnd(), size, BM_SETCHECK, BST_CHECKED, 0);
  if (size == IDC_SIZE_48) {
    CheckDlgButton(Hwnd(), IDC_STRETCH, BST_CHECKED);
  }
}

void COptionsDialog::SetNumberText(int id, int value) const {
  SetDlgItemTextW(Hwnd(), id, std::to_wstring(value).c_str());
}

OptionsControls COptionsDialog::ReadControls() const {
  const HWND hwnd = Hwnd();
  const auto checked = [hwnd](int id) { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; };
  OptionsControls controls;
  controls.depthPosition = static_cast<int>(SendMessageW(m_depthSlider.Hwnd(), TBM_GETPOS, 0, 0));
  controls.size16 = checked(IDC_SIZE_16);
  controls.size32 = checked(IDC_SIZE_32);
  controls.size48 = checked(IDC_SIZE_48);
  controls.stretch = checked(IDC_STRETCH);
  controls.transparent = checked(IDC_TRANSPARENT);
  controls.autoMask = checked(IDC_AUTO_MASK);
  controls.redText = DialogItemText(hwnd, IDC_RED);
  controls.greenText = DialogItemText(hwnd, IDC_GREEN);
  controls.blueText = DialogItemText(hwnd, IDC_BLUE);
  return controls;
}

// The conversion job; its own messages (the 16-bit notice, write errors) belong to this
// dialog. Running out of memory outside the engine object's own operations (which say so
// themselves) fails this bitmap with the allocation message, as a skipped one.
void COptionsDialog::OnConvert() {
  MessageBoxHost dialogHost(Hwnd());
  const OptionsControls controls = ReadControls();
  m_depthPos = controls.depthPosition;
  try {
    EndDialog(PressConvert(controls, *this, m_builder, dialogHost));
  } catch (const std::bad_alloc&) {
    dialogHost.ShowMessage(texts::kDibAllocationFailed, m_path, MessageKind::Plain);
    EndDialog(kEndSkipped);
  }
}

void COptionsDialog::FinishMultiImageBatch(HWND owner) {
  MessageBoxHost host(owner);
  WriteUnwrittenImages(*this, m_builder, host);
}

void COptionsDialog::OnSkip() { EndDialog(kEndSkipped); }

// However the dialog ends, the three numbers carry to the next bitmap, and the preview's
// bitmap goes with the window.
void COptionsDialog::OnDestroy() {
  Default();
  const HWND hwnd = Hwnd();
  m_red = LeadingInt(DialogItemText(hwnd, IDC_RED));
  m_green = LeadingInt(DialogItemText(hwnd, IDC_GREEN));
  m_blue = LeadingInt(DialogItemText(hwnd, IDC_BLUE));
  if (m_previewBitmap) {
    // The control may have shown a copy of its own; it hands back whatever it holds.
    GdiObject shown(
        reinterpret_cast<HBITMAP>(SendMessageW(m_preview.Hwnd(), STM_SETIMAGE, IMAGE_BITMAP, 0)));
    if (shown.Get() == m_previewBitmap.Get()) {
      shown.Detach();  // not a copy: our own bitmap, given back below
    }
    m_previewBitmap.Reset();
  }
}

// The system's colour chooser, starting at black; a cancelled chooser changes nothing.
// Only the three numbers change: the check boxes stay as they are.
void COptionsDialog::OnPickColor() {
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = Hwnd();
  request.rgbResult = 0;
  request.lpCustColors = m_customColors;
  if (!ChooseColorW(&request)) {
    return;
  }
  SetNumberText(IDC_RED, GetRValue(request.rgbResult));
  SetNumberText(IDC_GREEN, GetGValue(request.rgbResult));
  SetNumberText(IDC_BLUE, GetBValue(request.rgbResult));
}

}  // namespace orvalen
