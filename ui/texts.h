// The texts that the dialogs set from code (the templates in app/orvalen.rc hold the rest).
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

}  // namespace orvalen::texts
