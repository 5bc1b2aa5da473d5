// The texts that the engine shows to the user, in one place (UTF-8).
#pragma once

namespace orvalen::texts {

// Bitmap reader; the caption is the bitmap's path.
inline constexpr const char* kOpenFileError = "打开文件错误";
inline constexpr const char* kReadFileError = "读取文件错误";
inline constexpr const char* kNotABitmap = "不是认可的位图格式文件";
inline constexpr const char* kDibAllocationFailed = "为 DIB 分配内存失败";
inline constexpr const char* kOs2NotSupported = "OS/2 类型位图不支持";

// A PNG picture whose header or chunks we cannot take; the caption is its path.
inline constexpr const char* kNotAPicture = "不是认可的图片格式文件";

// Pictures the modern road refuses; the caption is the picture's path.
inline constexpr const char* kSameSizeRefused = "图标中已有这个尺寸的图像, 未使用此图片";
inline constexpr const char* kTargetIsInput = "图标会覆盖输入的图片, 未写入";
inline constexpr const char* kTargetTaken = "此次已写入同名的图标, 未写入";

// Conversion job.
inline constexpr const char* kWarningCaption = "警告!";
inline constexpr const char* kSixteenBitWarning =
    "警告: \n避免使用 16bpp 格式, 大多数软件不支持, 最好使用 24 或 8 位的替代!";
inline constexpr const char* kErrorCaption = "错误";
// Formats with the writer's result code.
inline constexpr const char* kWriteErrorShort = "图标已保存，发生错误!\n恢复参数是:%d";
inline constexpr const char* kWriteErrorLong =
    "图标已保存，发生错误!\n恢复参数是:%d\n如果你认为这是一个错误，请报告给我们.";

// What the main window's status line says when a conversion ends in error; the
// command-line converter says the same.
inline constexpr const char* kConversionFailed = "转换操作时发生错误!";

}  // namespace orvalen::texts
