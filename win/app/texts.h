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
inline constexpr wchar_t kContextConvertModern[] = L"转换为现代图标";
inline constexpr wchar_t kContextProperties[] = L"属性";
inline constexpr wchar_t kContextExtractImages[] = L"提取图像...";

// The file dialog of the add command: its title, and its filters as the dialog wants them
// (pairs of text and pattern, each ended by a null, the whole list by a second null).
inline constexpr wchar_t kAddImagesTitle[] = L"添加图像";
inline constexpr wchar_t kAddImagesFilter[] =
    L"Windows 位图 (*.bmp)\0*.bmp\0"
    L"PNG 图像 (*.png)\0*.png\0"
    L"图标 (*.ico)\0*.ico\0"
    L"JPEG 图像 (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0"
    L"GIF 图像 (*.gif)\0*.gif\0"
    L"所有图像 (*.bmp;*.png;*.ico;*.jpg;*.jpeg;*.gif)\0*.bmp;*.png;*.ico;*.jpg;*.jpeg;*.gif\0"
    L"所有文件 (*.*)\0*.*\0";

// The batch: its message when nothing is selected, and the status line after each bitmap.
inline constexpr wchar_t kNoImageInList[] = L"无图像在列表中!";
inline constexpr wchar_t kConvertCaption[] = L"转换";
inline constexpr wchar_t kSavedMultiImage[] = L"图标保存为: multi_resource_icon.ico";
inline constexpr wchar_t kSavedSingleImagePrefix[] = L"图标 ";  // then the bitmap's name
inline constexpr wchar_t kSavedSingleImageSuffix[] = L" 已保存...";

// The options dialog's bitmap information, three lines.
inline constexpr wchar_t kBitmapInfoFormat[] = L"X:%d\nY:%d\nBPP:%d";
inline constexpr wchar_t kBitmapInfoPending[] = L"...";

// The modern icon dialog's lists, in the order of dialog_model/modern_rules.h, and the
// picture's facts beside the preview: name, width x height, bits, alpha.
inline constexpr const wchar_t* kModernPresets[] = {L"Windows 应用图标", L"网站图标", L"自定义"};
inline constexpr const wchar_t* kModernDepths[] = {L"32 位 (Alpha)", L"24 位", L"8 位", L"4 位"};
inline constexpr const wchar_t* kModernFits[] = {L"留边", L"拉伸", L"裁剪"};
inline constexpr const wchar_t* kModernFilters[] = {L"自动", L"Lanczos", L"盒式", L"最近邻"};
inline constexpr const wchar_t* kModernTransparencies[] = {L"自动", L"无", L"颜色"};
inline constexpr const wchar_t* kModernGrounds[] = {L"浅色", L"深色", L"棋盘格"};
inline constexpr const wchar_t* kModernZooms[] = {L"同屏幕缩放", L"实际大小", L"2×", L"4×"};
inline constexpr wchar_t kModernFactsFormat[] = L"%ls\n%u x %u 像素, %u 位\n%ls";
inline constexpr wchar_t kModernHasAlpha[] = L"有 Alpha 通道";
inline constexpr wchar_t kModernNoAlpha[] = L"无 Alpha 通道";
// While the rows are read to tell whether a pixel is less than opaque.
inline constexpr wchar_t kModernCheckingAlpha[] = L"正在检查 Alpha 通道…";
// What the preview says while its images are being made.
inline constexpr wchar_t kModernPreviewPending[] = L"正在生成预览…";
// The modern batch: the status line after each icon (its file name and how many images it
// holds), and the question before an existing icon is replaced (its file name first).
inline constexpr wchar_t kModernSavedFormat[] = L"图标 %ls 已保存 (%zu 个图像)";
inline constexpr wchar_t kReplaceQuestionSuffix[] = L" 已存在。要替换它吗?";
// The progress of Convert all: the picture's number, how many there are, its file name.
inline constexpr wchar_t kConvertAllCaption[] = L"全部转换";
inline constexpr wchar_t kConvertAllProgressFormat[] = L"正在转换第 %d 个, 共 %d 个: %ls";
inline constexpr wchar_t kConvertAllStop[] = L"停止";
// Taking icons apart: the folder dialog's title, and the status line once the images are
// written (how many, and the folder).
inline constexpr wchar_t kExtractFolderTitle[] = L"选择保存图像的文件夹";
inline constexpr wchar_t kExtractedFormat[] = L"已提取 %zu 个图像到 %ls";
// The save dialog of a multi-image modern icon: its one filter.
inline constexpr wchar_t kIconFileFilter[] = L"图标文件 (*.ico)\0*.ico\0";

}  // namespace orvalen::texts
