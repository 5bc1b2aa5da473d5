/*
 * Runs the modern icon dialog for one picture: it shows the picture's facts and a set of controls
 * bound to the caller's ModernControls and PreviewView, so settings carry from one dialog to the
 * next. Each change to a control writes into m_controls, keeps the preset list and enabled
 * controls in step, and asks a background PreviewWorker for the icon's images. The worker's result
 * arrives as kPreviewReady and is drawn in the owner-drawn preview. Both the worker and a
 * background alpha check start only from a zero timer, so they begin after the first paint. The
 * dialog ends with the button's id, and Save as also leaves a target in m_saveTarget.
 */
#include "win/app/modern_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stop_token>

#include "base/decimal_text.h"
#include "base/file_system.h"
#include "convert/conversion_job.h"
#include "convert/icon_conversion.h"
#include "convert/texts.h"
#include "dialog_model/preview_canvas.h"
#include "format/picture_source.h"
#include "win/app/bitmap_rows.h"
#include "win/app/icon_save_dialog.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/dpi.h"
#include "win/framework/wide_text.h"
#include "win/framework/window.h"

namespace orvalen {

namespace {

// Each of these spins gets the range 0 to 255 in OnInitDialog.
constexpr int kColorSpins[] = {IDC_RED_SPIN, IDC_GREEN_SPIN, IDC_BLUE_SPIN};
// EnableDependentControls enables these only when transparency is by colour.
constexpr int kColorControls[] = {IDC_RED,  IDC_RED_SPIN,  IDC_GREEN,     IDC_GREEN_SPIN,
                                  IDC_BLUE, IDC_BLUE_SPIN, IDC_PICK_COLOR};
// Enabled only for automatic transparency.
constexpr int kToleranceControls[] = {IDC_MODERN_TOLERANCE, IDC_MODERN_TOLERANCE_SPIN};
// ReadNumberBox brings any larger typed tolerance down to this, and EM_LIMITTEXT keeps the box to
// three digits.
constexpr std::uint32_t kLargestTolerance = 255;

// An up-down's range from 0 to `largest`: the low word its maximum, the high word its minimum,
// so that the numbers grow upwards.
void SetSpinRange(HWND dialog, int spin, std::uint32_t largest) {
  SendDlgItemMessageW(dialog, spin, UDM_SETRANGE, 0, MAKELPARAM(largest, 0));
}

// The widest a label's picture name may make its image's place, in widths of "256".
constexpr std::uint32_t kNameWidthInSizes = 4;

// The worker's word that the preview's images are ready, and the alpha check's that it has
// its answer.
constexpr UINT kPreviewReady = WM_APP + 1;
constexpr UINT kAlphaKnown = WM_APP + 2;
// The timer that starts the preview and the alpha check once the dialog is drawn.
constexpr UINT_PTR kStartWorkTimer = 1;

// Whether the picture at `path` has a pixel less than opaque; false when it cannot be read
// (its conversion says why) or `stop` came first.
bool PictureAtHasAlpha(const std::string& path, std::stop_token stop) {
  // Only the file's first picture is checked, and a file that opens with no pictures counts as
  // having no alpha.
  auto pictures = OpenPictureFile(DefaultFileSystem(), path);
  if (!pictures || pictures->empty()) return false;
  // An empty answer, as when the check was stopped, counts as no alpha, just as an unreadable file
  // does.
  const auto alpha = PictureHasAlpha(*pictures->front(), std::move(stop));
  return alpha && *alpha;
}

// The size boxes' ids run on from IDC_MODERN_SIZE_16 in the order of kModernSizes: index 5, the 48
// box, is IDC_MODERN_SIZE_16 + 5.
int SizeBox(std::size_t index) { return IDC_MODERN_SIZE_16 + static_cast<int>(index); }

// Entries go in their given order, so an entry's index in `entries` is its index in the list,
// which Select and the enum casts on Selection depend on.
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

}  // namespace

// Measures the preview's labels in the dialog's font. A label is at least as wide as "256", and
// each labelled picture's name can widen it up to four such widths. For example, with "256" at 20
// pixels and a name at 130, the width is min(130, 80) = 80. The label's height is one font line,
// or two when names are shown.
PreviewScale PreviewScaleOf(HWND dialog, PreviewZoom zoom, std::span<const std::string> pictures) {
  const HDC dc = GetDC(dialog);
  // The dialog's font goes into the DC so the sizes measured here match the labels that OnDrawItem
  // draws in that same font.
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"256", 3, &size);
  const auto sizeWidth = static_cast<std::uint32_t>(size.cx);
  std::uint32_t width = sizeWidth;
  for (const std::string& picture : pictures) {
    const std::wstring name = Widen(FileNameOf(picture));
    SIZE extent{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    width = std::max(
        width, std::min(static_cast<std::uint32_t>(extent.cx), sizeWidth * kNameWidthInSizes));
  }
  // The old object goes back before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  const auto dpi = static_cast<std::uint32_t>(WindowDpi(dialog));
  // With no pictures to name, which is always the case outside multi-image mode, there is only the
  // size line.
  const auto lines = pictures.empty() ? 1u : 2u;
  return {ZoomFactor(zoom, dpi),
          PreviewLabelHeight(static_cast<std::uint32_t>(metrics.tmHeight) * lines), width};
}

CModernDialog::CModernDialog(Dialog* parent, ModernControls& controls, PreviewView& view,
                             std::vector<std::string> pictures, bool multiImage,
                             const PictureFacts& facts)
    : MappedDialog(IDD_MODERN, parent),
      m_controls(controls),
      m_view(view),
      m_pictures(std::move(pictures)),
      m_multiImage(multiImage),
      m_facts(facts),
      m_hasAlpha(facts.mayHaveAlpha ? std::nullopt : std::optional(false)) {}

// Every size box shares OnSizeClicked, which rereads all the boxes. Fit, filter, PNG and
// transparency share OnChoice, and ground and zoom share OnGround.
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
      MapControlNotification(IDC_RED, EN_CHANGE, &CModernDialog::OnColorText),
      MapControlNotification(IDC_GREEN, EN_CHANGE, &CModernDialog::OnColorText),
      MapControlNotification(IDC_BLUE, EN_CHANGE, &CModernDialog::OnColorText),
      MapControlNotification(IDC_MODERN_TOLERANCE, EN_CHANGE, &CModernDialog::OnToleranceText),
      MapControlNotification(IDC_MODERN_MARGIN, EN_CHANGE, &CModernDialog::OnMarginText),
      MapCommand(IDC_MODERN_GROUND, &CModernDialog::OnGround),
      MapCommand(IDC_MODERN_ZOOM, &CModernDialog::OnGround),
      MapCommand(IDC_PICK_COLOR, &CModernDialog::OnPickColor),
      MapCommand(IDC_CONVERT, &CModernDialog::OnConvert),
      MapCommand(IDC_CONVERT_ALL, &CModernDialog::OnConvertAll),
      MapCommand(IDC_MODERN_SAVE_AS, &CModernDialog::OnSaveAs),
      MapCommand(IDC_SKIP, &CModernDialog::OnSkip),
      MapMessage(kPreviewReady, &CModernDialog::OnPreviewReady),
      MapMessage(kAlphaKnown, &CModernDialog::OnAlphaKnown),
      MapMessage(WM_TIMER, &CModernDialog::OnTimer),
      MapMessage(WM_DRAWITEM, &CModernDialog::OnDrawItem),
      MapMessage(WM_DESTROY, &CModernDialog::OnDestroy),
  };
  return map;
}

// Fills the lists before selecting in them, sets the spin ranges, then shows m_controls. The
// preview and alpha work wait for the timer.
bool CModernDialog::OnInitDialog() {
  MappedDialog::OnInitDialog();
  const HWND hwnd = Hwnd();
  ShowPictureFacts();
  FillCombo(hwnd, IDC_MODERN_PRESET, texts::kModernPresets);
  FillCombo(hwnd, IDC_MODERN_DEPTH, texts::kModernDepths);
  FillCombo(hwnd, IDC_MODERN_FIT, texts::kModernFits);
  FillCombo(hwnd, IDC_MODERN_FILTER, texts::kModernFilters);
  FillCombo(hwnd, IDC_MODERN_TRANSPARENCY, texts::kModernTransparencies);
  FillCombo(hwnd, IDC_MODERN_GROUND, texts::kModernGrounds);
  FillCombo(hwnd, IDC_MODERN_ZOOM, texts::kModernZooms);
  // Ground and zoom come from m_view, which outlives this dialog like the controls do.
  Select(hwnd, IDC_MODERN_GROUND, static_cast<std::size_t>(m_view.ground));
  Select(hwnd, IDC_MODERN_ZOOM, static_cast<std::size_t>(m_view.zoom));
  for (const int spin : kColorSpins) SetSpinRange(hwnd, spin, 255);
  SetSpinRange(hwnd, IDC_MODERN_TOLERANCE_SPIN, kLargestTolerance);
  SetSpinRange(hwnd, IDC_MODERN_MARGIN_SPIN, IconRecipe::kMaxMarginPercent);
  // Tolerance takes up to three digits and margin up to two; ReadNumberBox then caps the number
  // itself.
  SendDlgItemMessageW(hwnd, IDC_MODERN_TOLERANCE, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessageW(hwnd, IDC_MODERN_MARGIN, EM_LIMITTEXT, 2, 0);
  ShowControls();
  // Only from here do the text handlers act, so EN_CHANGE notices sent while the boxes were first
  // filled cannot write half-shown values into m_controls.
  m_controlsShown = true;
  // The work starts once the dialog is up and drawn (a timer comes after painting): the
  // threads it starts would otherwise take the processor from the window's own first steps.
  m_previewPending = RecipeFrom(m_controls).has_value();
  SetTimer(hwnd, kStartWorkTimer, 0, nullptr);
  return true;  // the focus goes to the first tab stop, the preset list
}

// Shows the last picture's name, width, height and bit count, with its alpha status: "checking"
// while m_hasAlpha is unknown. OnAlphaKnown calls it again once the answer arrives.
void CModernDialog::ShowPictureFacts() {
  const std::wstring name = Widen(FileNameOf(m_pictures.back()));
  wchar_t text[512];
  std::swprintf(text, std::size(text), texts::kModernFactsFormat, name.c_str(),
                static_cast<unsigned>(m_facts.width), static_cast<unsigned>(m_facts.height),
                static_cast<unsigned>(m_facts.bitCount),
                !m_hasAlpha   ? texts::kModernCheckingAlpha
                : *m_hasAlpha ? texts::kModernHasAlpha
                              : texts::kModernNoAlpha);
  SetDlgItemTextW(Hwnd(), IDC_MODERN_FACTS, text);
}

// Puts every setting of m_controls into its control. m_showingControls is raised meanwhile so the
// edit boxes' EN_CHANGE notices are ignored. It asks for no preview; its callers do that.
void CModernDialog::ShowControls() {
  const HWND hwnd = Hwnd();
  m_showingControls = true;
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
  SetDlgItemInt(hwnd, IDC_MODERN_TOLERANCE, m_controls.tolerance, FALSE);
  SetDlgItemInt(hwnd, IDC_MODERN_MARGIN, m_controls.marginPercent, FALSE);
  m_showingControls = false;
  EnableDependentControls();
}

// The PNG box follows PngChoiceApplies, and the colour and tolerance controls follow the
// transparency choice. The three end buttons need a recipe, and Save as is also off in multi-image
// mode, where OnSaveAs refuses as well.
void CModernDialog::EnableDependentControls() {
  const HWND hwnd = Hwnd();
  EnableWindow(GetDlgItem(hwnd, IDC_MODERN_PNG), PngChoiceApplies(m_controls));
  const bool byColor = m_controls.transparency == ModernTransparency::Color;
  for (const int id : kColorControls) {
    EnableWindow(GetDlgItem(hwnd, id), byColor);
  }
  const bool automatic = m_controls.transparency == ModernTransparency::Auto;
  for (const int id : kToleranceControls) {
    EnableWindow(GetDlgItem(hwnd, id), automatic);
  }
  // Without a size there is no icon to make.
  const bool anySize = RecipeFrom(m_controls).has_value();
  EnableWindow(GetDlgItem(hwnd, IDC_CONVERT), anySize);
  EnableWindow(GetDlgItem(hwnd, IDC_CONVERT_ALL), anySize);
  EnableWindow(GetDlgItem(hwnd, IDC_MODERN_SAVE_AS), anySize && !m_multiImage);
}

// CB_GETCURSEL gives -1 when nothing is selected, so the callers treat any negative as "keep what
// was there".
int CModernDialog::Selection(int id) const {
  return static_cast<int>(SendDlgItemMessageW(Hwnd(), id, CB_GETCURSEL, 0, 0));
}

void CModernDialog::OnPreset() {
  const int preset = Selection(IDC_MODERN_PRESET);
  if (preset < 0) return;
  // ChoosePreset may rewrite any setting, so ShowControls then shows all of them again.
  ChoosePreset(m_controls, static_cast<ModernPreset>(preset));
  ShowControls();
  RequestPreview();
}

// Whichever box was clicked, each box that no longer matches the settings was.
void CModernDialog::OnSizeClicked() {
  // Only a box whose check differs from m_controls is passed on: checking the 48 box changes only
  // index 5, so SetSizeChecked runs once.
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    const bool checked = IsDlgButtonChecked(Hwnd(), SizeBox(i)) == BST_CHECKED;
    if (checked != m_controls.sizes[i]) {
      SetSizeChecked(m_controls, i, checked);
    }
  }
  // SetSizeChecked may have changed m_controls.preset, so the preset list is selected again.
  Select(Hwnd(), IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
  EnableDependentControls();
  RequestPreview();
}

void CModernDialog::OnDepth() {
  const int depth = Selection(IDC_MODERN_DEPTH);
  if (depth < 0) return;
  // The depth can change the preset, which is why the preset list is reselected as well.
  ChooseDepth(m_controls, static_cast<std::size_t>(depth));
  Select(Hwnd(), IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
  EnableDependentControls();
  RequestPreview();
}

// The four controls share one handler, so all of them are read each time; a list with no selection
// keeps its setting.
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
  OnRecipeChoice();
}

void CModernDialog::OnRecipeChoice() {
  // The preset may no longer match the settings; KeepPresetTruthful settles it before the list
  // shows it.
  KeepPresetTruthful(m_controls);
  Select(Hwnd(), IDC_MODERN_PRESET, static_cast<std::size_t>(m_controls.preset));
  EnableDependentControls();
  RequestPreview();
}

// Reads the leading number of the box, with negatives as 0. A number above `largest` is replaced
// in the box by `largest` and selected, so typing 300 for tolerance shows and returns 255. The
// rewrite is done under m_showingControls so its own EN_CHANGE is ignored.
std::uint32_t CModernDialog::ReadNumberBox(int id, std::uint32_t largest) {
  const auto typed =
      static_cast<std::uint32_t>(std::max(0, LeadingInt(DialogItemText(Hwnd(), id))));
  if (typed <= largest) return typed;
  m_showingControls = true;
  SetDlgItemInt(Hwnd(), id, largest, FALSE);
  SendDlgItemMessageW(Hwnd(), id, EM_SETSEL, 0, -1);
  m_showingControls = false;
  return largest;
}

void CModernDialog::OnToleranceText() {
  // Ignores the notices caused by ShowControls, ReadNumberBox's rewrites, and the filling of the
  // box before the controls were shown.
  if (m_showingControls || !m_controlsShown) return;
  m_controls.tolerance = ReadNumberBox(IDC_MODERN_TOLERANCE, kLargestTolerance);
  OnRecipeChoice();
}

void CModernDialog::OnMarginText() {
  if (m_showingControls || !m_controlsShown) return;
  m_controls.marginPercent = ReadNumberBox(IDC_MODERN_MARGIN, IconRecipe::kMaxMarginPercent);
  OnRecipeChoice();
}

// A colour number typed (or set by the spin or the chooser) counts at once.
void CModernDialog::OnColorText() {
  if (m_showingControls || !m_controlsShown) return;
  // The colours are kept as the texts typed; only OnPickColor here reads them as numbers.
  ReadColorTexts();
  RequestPreview();
}

// Ground and zoom change only how the images are shown, so no new preview is asked for, only a
// repaint.
void CModernDialog::OnGround() {
  if (const int ground = Selection(IDC_MODERN_GROUND); ground >= 0) {
    m_view.ground = static_cast<PreviewGround>(ground);
  }
  if (const int zoom = Selection(IDC_MODERN_ZOOM); zoom >= 0) {
    m_view.zoom = static_cast<PreviewZoom>(zoom);
  }
  // No erase is asked for, since OnDrawItem covers the whole item with its canvas.
  InvalidateRect(GetDlgItem(Hwnd(), IDC_MODERN_PREVIEW), nullptr, FALSE);
}

// Each image's size in its label band, centred under the image, or under the label's width
// where that is wider; in multi-image mode the name of its picture under it, cut short with
// an ellipsis where it is wider still.
void CModernDialog::DrawLabels(HDC dc, const RECT& area, PreviewScale scale) const {
  const std::span<const RgbaImage> images = PreviewImages();
  const std::vector<PreviewPlace> places =
      PlacePreviewImages(images, static_cast<std::uint32_t>(area.right - area.left), scale);
  SetTextColor(
      dc, m_view.ground == PreviewGround::Dark ? RGB(0xF0, 0xF0, 0xF0) : RGB(0x40, 0x40, 0x40));
  const LONG lineHeight =
      static_cast<LONG>(m_multiImage ? scale.labelHeight / 2 : scale.labelHeight);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const RgbaImage& image = images[i];
    const LONG left = area.left + static_cast<LONG>(places[i].x);
    // The label starts under the zoomed image: a 32-pixel image at zoom 2 placed at y 10 gets its
    // band at area.top + 74.
    const LONG top = area.top + static_cast<LONG>(places[i].y + image.Height() * scale.zoom);
    const auto width = std::max(image.Width() * scale.zoom, scale.labelWidth);
    RECT box{left, top, left + static_cast<LONG>(width), top + lineHeight};
    const std::wstring size = std::to_wstring(image.Width());
    DrawTextW(dc, size.c_str(), -1, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    if (!m_multiImage) continue;
    // sources[i] is the picture that image i was made from, so each name stays with its own image.
    const std::wstring name = Widen(FileNameOf(m_previewIcon->sources[i]));
    OffsetRect(&box, 0, lineHeight);
    DrawTextW(dc, name.c_str(), -1, &box,
              DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

// Outside multi-image mode no names are measured or drawn, so PreviewScaleOf reserves a single
// line.
std::span<const std::string> CModernDialog::LabelledPictures() const {
  if (!m_multiImage) return {};
  return m_pictures;
}

// Empty before the first preview arrives and while a new one is awaited.
std::span<const RgbaImage> CModernDialog::PreviewImages() const {
  if (!m_previewIcon) return {};
  return m_previewIcon->images;
}

// A recipe the worker has made the images of already is not asked for again.
void CModernDialog::RequestPreview() {
  // Before the timer fires there is no worker; OnTimer calls this again once there is one.
  if (!m_preview || m_previewed == m_controls) return;
  // The settings are recorded even when they make no recipe, so the same sizeless settings are not
  // handled twice.
  m_previewed = m_controls;
  // The images shown no longer answer the controls: none are shown until the new ones come.
  m_previewIcon.reset();
  // With no size checked nothing is requested, and the preview stays empty without the pending
  // text.
  m_previewPending = false;
  if (const std::optional<IconRecipe> recipe = RecipeFrom(m_controls)) {
    m_preview->Request({m_pictures, *recipe, m_multiImage, {}});
    m_previewPending = true;
  }
  // Rereads ground and zoom and repaints the preview, now empty or pending.
  OnGround();
}

void CModernDialog::OnTimer(WPARAM id, LPARAM) {
  if (id != kStartWorkTimer) return;
  // The timer is only a way to start after the first paint, so it fires once.
  KillTimer(Hwnd(), kStartWorkTimer);
  m_preview = std::make_unique<PreviewWorker>(Hwnd(), kPreviewReady);
  RequestPreview();
  // An alpha check starts only when the facts left the answer open; the task copies the picture's
  // path.
  if (!m_hasAlpha) {
    m_alphaCheck = std::make_unique<BackgroundTask<bool>>(
        Hwnd(), kAlphaKnown,
        [path = m_pictures.back()](std::stop_token stop) { return PictureAtHasAlpha(path, stop); });
  }
}

void CModernDialog::OnAlphaKnown() {
  // A missing result leaves the facts showing as they were.
  if (const std::optional<bool> alpha = m_alphaCheck->TakeResult()) {
    m_hasAlpha = *alpha;
    ShowPictureFacts();
  }
}

void CModernDialog::OnPreviewReady() {
  // The icon is shown, and the pending text dropped, only when the worker has a result to hand
  // over.
  if (auto icon = m_preview->TakeResult()) {
    m_previewIcon = std::move(*icon);
    m_previewPending = false;
    OnGround();
  }
}

// The preview one to one, on the ground chosen: each pixel of an image is a pixel of the
// screen.
void CModernDialog::OnDrawItem(WPARAM, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item->CtlID != IDC_MODERN_PREVIEW) return;
  const RECT& area = item->rcItem;
  const auto width = static_cast<std::uint32_t>(area.right - area.left);
  const auto height = static_cast<std::uint32_t>(area.bottom - area.top);
  // The scale is worked out again at each paint, so a change of zoom or of the window's DPI shows
  // at once.
  const PreviewScale scale = PreviewScaleOf(Hwnd(), m_view.zoom, LabelledPictures());
  const std::vector<std::uint8_t> canvas =
      ComposePreview(PreviewImages(), m_view.ground, width, height, scale);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // A negative height makes the bitmap top-down, matching the canvas rows.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(item->hDC, area.left, area.top, width, height, 0, 0, 0, height, canvas.data(),
                    &info, DIB_RGB_COLORS);
  // Same font as PreviewScaleOf measured with, so the labels fit their places.
  const HGDIOBJ oldFont =
      SelectObject(item->hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(Hwnd(), WM_GETFONT, 0, 0)));
  // The labels and the pending text are drawn over the canvas without boxes behind them.
  SetBkMode(item->hDC, TRANSPARENT);
  DrawLabels(item->hDC, area, scale);
  if (m_previewPending) {
    RECT text = area;
    DrawTextW(item->hDC, texts::kModernPreviewPending, -1, &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(item->hDC, oldFont);
}

// The system's colour chooser, starting at the typed colour; a cancelled chooser changes
// nothing.
void CModernDialog::OnPickColor() {
  // Reads the boxes first, so the chooser starts at what is typed now rather than the last saved
  // texts.
  ReadColorTexts();
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = Hwnd();
  // Only the low eight bits of each number are used: "300" becomes 44.
  request.rgbResult =
      RGB(LeadingInt(m_controls.redText) & 0xFF, LeadingInt(m_controls.greenText) & 0xFF,
          LeadingInt(m_controls.blueText) & 0xFF);
  // The custom colours belong to the dialog, so they last for as long as it is open.
  request.lpCustColors = m_customColors;
  request.Flags = CC_RGBINIT;
  if (!ChooseColorW(&request)) {
    return;
  }
  // Each text set here raises EN_CHANGE, so OnColorText stores the new colour and asks for a
  // preview.
  SetDlgItemTextW(Hwnd(), IDC_RED, std::to_wstring(GetRValue(request.rgbResult)).c_str());
  SetDlgItemTextW(Hwnd(), IDC_GREEN, std::to_wstring(GetGValue(request.rgbResult)).c_str());
  SetDlgItemTextW(Hwnd(), IDC_BLUE, std::to_wstring(GetBValue(request.rgbResult)).c_str());
}

// Enter reaches the default button even when no size is checked: it then does nothing.
void CModernDialog::OnConvert() {
  if (RecipeFrom(m_controls)) EndDialog(IDC_CONVERT);
}

void CModernDialog::OnConvertAll() {
  // Same rule as Convert: no recipe, no ending.
  if (RecipeFrom(m_controls)) EndDialog(IDC_CONVERT_ALL);
}

// The save dialog proposes the icon beside the picture; cancelled, the dialog stays.
void CModernDialog::OnSaveAs() {
  // Also refuses when no size makes a recipe, though the button is then disabled.
  if (m_multiImage || !RecipeFrom(m_controls)) return;
  if (std::optional<std::string> target =
          ChooseIconPath(Hwnd(), SingleIconPath(m_pictures.back()))) {
    // SaveTarget gives this back once the dialog has ended.
    m_saveTarget = std::move(*target);
    EndDialog(IDC_MODERN_SAVE_AS);
  }
}

// Ends with IDC_SKIP and leaves no target and no preview choice behind.
void CModernDialog::OnSkip() { EndDialog(IDC_SKIP); }

// Stored as text, unparsed; LeadingInt reads them where numbers are needed.
void CModernDialog::ReadColorTexts() {
  m_controls.redText = DialogItemText(Hwnd(), IDC_RED);
  m_controls.greenText = DialogItemText(Hwnd(), IDC_GREEN);
  m_controls.blueText = DialogItemText(Hwnd(), IDC_BLUE);
}

// However the dialog ends, the typed colour carries with the other settings. A dialog that
// ended before it was shown has left them as they were.
void CModernDialog::OnDestroy() {
  // The default handling runs first; the controls are still there to read afterwards.
  Default();
  // Both background jobs are dropped here, while the window they were told to post to still
  // exists.
  m_preview.reset();
  m_alphaCheck.reset();
  // The preset list is filled only by OnInitDialog, so an empty list means the colour boxes never
  // held the settings.
  if (SendDlgItemMessageW(Hwnd(), IDC_MODERN_PRESET, CB_GETCOUNT, 0, 0) > 0) {
    ReadColorTexts();
  }
}

}  // namespace orvalen
