// The texts that the dialogs set from code (the templates in win/app/orvalen.rc hold the rest).
// They reach the screen through W calls, so they show correctly under any code page.
#pragma once

namespace orvalen::texts {

// Columns of the bitmap list.
inline constexpr wchar_t kColumnFileName[] = L"文件名";
inline constexpr wchar_t kColumnPath[] = L"路径";

// Entries added to the main window's system menu.
inline constexpr wchar_t kSysMenuAbout[] = L"关于 Orvalen";
inline constexpr wchar_t kSysMenuTopMost[] = L"保持窗口置顶";

// The list's context menu.
inline constexpr wchar_t kContextAddBitmaps[] = L"添加位图";
inline constexpr wchar_t kContextRemove[] = L"移除";
inline constexpr wchar_t kContextSelectAll[] = L"全选";
inline constexpr wchar_t kContextInvertSelection[] = L"插入选项";
inline constexpr wchar_t kContextConvert[] = L"转换";
inline constexpr wchar_t kContextProperties[] = L"属性";

// The file dialog of the add command: its title, and its filters as the dialog wants them
// (pairs of text and pattern, each ended by a null, the whole list by a second null).
inline constexpr wchar_t kAddImagesTitle[] = L"添加图像";
inline constexpr wchar_t kAddImagesFilter[] = L"Windows 位图 (*.bmp)\0*.bmp\0所有文件 (*.*)\0*.*\0";

// The batch: its message when nothing is selected, and the status line after each bitmap.
inline constexpr wchar_t kNoImageInList[] = L"无图像在列表中!";
inline constexpr wchar_t kConvertCaption[] = L"转换";
inline constexpr wchar_t kSavedMultiImage[] = L"图标保存为: multi_resource_icon.ico";
inline constexpr wchar_t kSavedSingleImagePrefix[] = L"图标 ";  // then the bitmap's name
inline constexpr wchar_t kSavedSingleImageSuffix[] = L" 已保存...";

// The options dialog's bitmap information, three lines.
inline constexpr wchar_t kBitmapInfoFormat[] = L"X:%d\nY:%d\nBPP:%d";
inline constexpr wchar_t kBitmapInfoPending[] = L"...";

}  // namespace orvalen::texts
