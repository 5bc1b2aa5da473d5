#include "win/app/main_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "win/app/about_dialog.h"
#include "win/app/dpi_art.h"
#include "win/app/help_document.h"
#include "win/app/resource.h"
#include "win/app/resource_rules.h"
#include "win/app/texts.h"
#include "win/framework/application.h"
#include "win/framework/dpi.h"
#include "win/framework/scoped_handles.h"

namespace orvalen {

namespace {

constexpr MenuItem kSystemMenuItems[] = {
    {0, nullptr},
    {IDM_SYS_ABOUT, texts::kSysMenuAbout},
    {IDM_SYS_TOPMOST, texts::kSysMenuTopMost},
};

constexpr MenuItem kContextMenuItems[] = {
    {ID_FILE_ADD_IMAGES, texts::kContextAddBitmaps},
    {0, nullptr},
    {ID_BITMAP_REMOVE, texts::kContextRemove},
    {ID_BITMAP_SELECT_ALL, texts::kContextSelectAll},
    {ID_BITMAP_INVERT_SELECTION, texts::kContextInvertSelection},
    {0, nullptr},
    {ID_BITMAP_CONVERT, texts::kContextConvert},
    {ID_BITMAP_CONVERT_MODERN, texts::kContextConvertModern},
    {ID_BITMAP_EXTRACT_IMAGES, texts::kContextExtractImages},
    {ID_BITMAP_PROPERTIES, texts::kContextProperties},
};

constexpr DWORD kListExtendedStyles = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
constexpr int kFileNameColumnWidth = 160;
constexpr int kPathColumnWidth = 350;
constexpr int kListImageSize = 16;

}  // namespace

CMainDialog::CMainDialog(Dialog* parent, std::vector<std::string> startFiles)
    : MappedDialog(IDD_MAIN, parent),
      m_hIcon(LoadIconW(ResourceModule(), MAKEINTRESOURCEW(IDI_APP))),
      m_startFiles(std::move(startFiles)) {}

std::span<const MessageEntry<CMainDialog>> CMainDialog::GetMessageMap() {
  static const MessageEntry<CMainDialog> map[] = {
      MapSysCommand(&CMainDialog::OnSysCommand),
      MapMessage(WM_DESTROY, &CMainDialog::OnDestroy),
      MapMessage(WM_PAINT, &CMainDialog::OnPaint),
      MapQueryDragIcon(&CMainDialog::OnQueryDragIcon),
      MapCommand(ID_FILE_ADD_IMAGES, &CMainDialog::OnFileAddImages),
      MapCommand(ID_FILE_QUIT, &CMainDialog::OnFileQuit),
      MapCommand(ID_BITMAP_REMOVE, &CMainDialog::OnBitmapRemove),
      MapCommand(ID_BITMAP_PROPERTIES, &CMainDialog::OnBitmapProperties),
      MapCommand(ID_BITMAP_CONVERT, &CMainDialog::OnBitmapConvert),
      MapCommand(ID_BITMAP_CONVERT_MODERN, &CMainDialog::OnBitmapConvertModern),
      MapCommand(ID_BITMAP_EXTRACT_IMAGES, &CMainDialog::OnBitmapExtractImages),
      MapMessage(kDpiChangedMessage, &CMainDialog::OnDpiChanged),
      MapCommand(ID_BITMAP_MULTI_RESOURCE, &CMainDialog::OnBitmapMultiResource),
      MapCommand(ID_BITMAP_SELECT_ALL, &CMainDialog::OnBitmapSelectAll),
      MapCommand(ID_BITMAP_INVERT_SELECTION, &CMainDialog::OnBitmapInvertSelection),
      MapCommand(ID_HELP_ABOUT, &CMainDialog::OnHelpAbout),
      MapCommand(ID_HELP, &CMainDialog::OpenReadme),
      MapNotify(IDC_BITMAP_LIST, NM_RCLICK, &CMainDialog::OnRClickBitmapList),
      MapDropFiles(&CMainDialog::OnDropFiles),
  };
  return map;
}

void CMainDialog::DoDataExchange() {
  BindControl(m_status, IDC_STATUS);
  BindControl(m_list, IDC_BITMAP_LIST);
}

bool CMainDialog::OnInitDialog() {
  MappedDialog::OnInitDialog();
  const HWND hwnd = Hwnd();

  m_systemMenu = GetSystemMenu(hwnd, FALSE);
  if (m_systemMenu != nullptr) {
    AppendMenuItems(m_systemMenu, kSystemMenuItems);
  }
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  m_multiResource = false;
  m_topMost = false;

  // The menu bar is a copy of its own, whose check marks this window changes; the copy
  // that the template brought is released.
  if (m_mainMenu.Load(ResourceModule(), IDR_MAIN_MENU)) {
    const HMENU templateMenu = GetMenu(hwnd);
    SetMenu(hwnd, m_mainMenu.Handle());
    if (templateMenu != nullptr) {
      DestroyMenu(templateMenu);
    }
  }
  if (m_contextMenu.CreatePopup()) {
    AppendMenuItems(m_contextMenu.Handle(), kContextMenuItems);
  }
  m_hAccel = LoadAcceleratorsW(ResourceModule(), MAKEINTRESOURCEW(IDR_ACCELERATORS));

  m_list.SetExtendedStyle(kListExtendedStyles);
  const UINT dpi = WindowDpi(hwnd);
  ShowArtAtDpi(FindPictureControl(hwnd), IDB_SIDE_PICTURE, dpi, m_sidePicture);
  m_list.InsertColumn(0, texts::kColumnFileName, LVCFMT_LEFT,
                      ScaleToDpi(kFileNameColumnWidth, dpi));
  m_list.InsertColumn(1, texts::kColumnPath, LVCFMT_LEFT, ScaleToDpi(kPathColumnWidth, dpi));
  ShowRowImageAtDpi(dpi);
  ListFiles(m_startFiles);
  return true;
}

void CMainDialog::ShowRowImageAtDpi(UINT dpi) {
  const int side = ScaleToDpi(kListImageSize, dpi);
  ImageList images;
  if (!images.Create(side, side, ILC_COLOR16, 1, 2)) return;
  images.SetBackgroundColor(GetSysColor(COLOR_WINDOW));
  const ScopedIcon rowIcon(static_cast<HICON>(LoadImageW(
      ResourceModule(), MAKEINTRESOURCEW(IDI_LIST_ITEM), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
  if (rowIcon) {
    images.AddIcon(rowIcon.Get());  // the list keeps a copy
  }
  // The list destroys the images it holds when it goes, not those it is given instead.
  const auto replaced = reinterpret_cast<HIMAGELIST>(SendMessageW(
      m_list.Hwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.Detach())));
  if (replaced != nullptr) ImageList_Destroy(replaced);
}

bool CMainDialog::PreTranslateMessage(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && m_hAccel != nullptr &&
      TranslateAcceleratorW(Hwnd(), m_hAccel, &msg)) {
    return true;
  }
  return MappedDialog::PreTranslateMessage(msg);
}

void CMainDialog::OnSysCommand(UINT id, LPARAM) {
  switch (id & 0xFFF0) {
    case IDM_SYS_ABOUT: OnHelpAbout(); break;
    case IDM_SYS_TOPMOST: ToggleTopMost(); break;
    default:
      Default();  // move, minimise, close and the other system commands
      break;
  }
}

// Only the window's place in the stacking order changes: it is put back at its own
// rectangle.
void CMainDialog::ToggleTopMost() {
  m_topMost = !m_topMost;
  CheckMenuItem(m_systemMenu, IDM_SYS_TOPMOST,
                MF_BYCOMMAND | (m_topMost ? MF_CHECKED : MF_UNCHECKED));
  RECT rect;
  GetWindowRect(Hwnd(), &rect);
  SetWindowPos(Hwnd(), m_topMost ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top,
               rect.right - rect.left, rect.bottom - rect.top, 0);
}

void CMainDialog::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(Hwnd(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  const UINT dpi = LOWORD(wParam);
  SizeColumns(dpi);
  ShowRowImageAtDpi(dpi);
  ShowArtAtDpi(FindPictureControl(Hwnd()), IDB_SIDE_PICTURE, dpi, m_sidePicture);
}

void CMainDialog::SizeColumns(UINT dpi) {
  ListView_SetColumnWidth(m_list.Hwnd(), 0, ScaleToDpi(kFileNameColumnWidth, dpi));
  ListView_SetColumnWidth(m_list.Hwnd(), 1, ScaleToDpi(kPathColumnWidth, dpi));
}

void CMainDialog::OnDestroy() {
  // The window would destroy its menu again on its way out; it lets go of it first.
  SetMenu(Hwnd(), nullptr);
  m_mainMenu.Destroy();
  WinHelpW(Hwnd(), nullptr, HELP_QUIT, 0);
  Default();
}

// While minimised the window shows only its icon, centred in the client area.
void CMainDialog::OnPaint() {
  if (!IsIconic(Hwnd())) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(Hwnd(), &paint);
  SendMessageW(Hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(Hwnd(), &client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, m_hIcon);
  EndPaint(Hwnd(), &paint);
}

HCURSOR CMainDialog::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// Destroying the main window ends its modal run, and with it the program.
void CMainDialog::OnFileQuit() { DestroyWindow(Hwnd()); }

// The context menu opens where the cursor is, wherever the list was right-clicked, also on
// its empty part; its commands come to this window. Taking icons apart is offered when the
// selection holds one.
void CMainDialog::OnRClickBitmapList(NMHDR*, LRESULT* result) {
  EnableMenuItem(m_contextMenu.Handle(), ID_BITMAP_EXTRACT_IMAGES,
                 MF_BYCOMMAND | (SelectedIcons().empty() ? MF_GRAYED : MF_ENABLED));
  POINT cursor;
  GetCursorPos(&cursor);
  TrackPopupMenu(m_contextMenu.Handle(), TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, Hwnd(), nullptr);
  *result = 0;
}

void CMainDialog::OnHelpAbout() {
  CAboutDialog about(nullptr);
  about.DoModal();
}

void CMainDialog::OpenReadme() { OpenHelpDocument(Hwnd()); }

// The mode lasts until it is switched again; the menu's check mark is its only display.
void CMainDialog::OnBitmapMultiResource() {
  m_multiResource = !m_multiResource;
  CheckMenuItem(m_mainMenu.Handle(), ID_BITMAP_MULTI_RESOURCE,
                MF_BYCOMMAND | (m_multiResource ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace orvalen
