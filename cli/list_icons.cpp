/*
 * Prints, for each path, either why the file cannot be read or is broken as a whole, or a line
 * with its image count and one line per image. InspectIcon does the checking, and this code turns
 * its report into text in the run's language, with each fault worded in English or Chinese. Any
 * unreadable file, whole-file fault or faulty image sets the status to 1, and the loop still goes
 * on to the next path.
 */
#include "cli/list_icons.h"

#include "convert/whole_file.h"
#include "format/icon_inspector.h"

namespace orvalen::cli {
namespace {

std::string_view Chinese(IconFault fault) {
  switch (fault) {
    case IconFault::FileTooShort: return "文件比图标的文件头还短";
    case IconFault::NotAnIcon: return "文件头不是图标文件的开头";
    case IconFault::NoImages: return "图标中没有图像";
    case IconFault::DirectoryCutShort: return "文件在目录中途结束";
    case IconFault::EntryReserved: return "目录项的保留字节不是 0";
    case IconFault::ImageEmpty: return "目录项给出的图像为 0 字节";
    case IconFault::ImageInsideDirectory: return "图像从文件头或目录内部开始";
    case IconFault::ImagePastEnd: return "图像超出文件末尾";
    case IconFault::BadBitmapHeader: return "位图图像的头对图标无效";
    case IconFault::BitmapCutShort: return "位图图像不完整";
    case IconFault::EntryMismatch: return "目录项与图像不符";
    case IconFault::BadPng: return "PNG 图像已损坏";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "未知错误";
}

std::string_view Chinese(PngError error) {
  switch (error) {
    case PngError::NotPng: return "不是 PNG 文件";
    case PngError::Truncated: return "PNG 文件不完整";
    case PngError::BadChunk: return "PNG 数据块格式错误、位置错误或缺失";
    case PngError::BadCrc: return "PNG 数据块的 CRC 与其内容不符";
    case PngError::BadHeader: return "PNG 文件头 (IHDR) 无效";
    case PngError::BadPalette: return "PNG 调色板缺失或与图像不符";
    case PngError::Unsupported: return "PNG 文件含有本程序不认识的关键数据块";
    case PngError::TooLarge: return "PNG 图片太大";
    case PngError::BadImageData: return "PNG 图像数据已损坏";
  }
  return "未知 PNG 错误";
}

std::string_view Wording(IconFault fault, Language l) {
  return l == Language::Chinese ? Chinese(fault) : DescribeIconFault(fault);
}

std::string_view Wording(PngError error, Language l) {
  return l == Language::Chinese ? Chinese(error) : DescribePngError(error);
}

void PrintImage(const IconImageReport& image, Language l, std::ostream& out) {
  // Images are numbered from 1, so the report's index 0 prints as 1.
  out << "  " << image.index + 1 << "  " << image.width << "x" << image.height << "  "
      << image.bitCount << Say(l, " bits  ", " 位  ")
      << (image.kind == IconImageKind::Png ? "PNG" : "BMP") << "  " << image.bytes
      << Say(l, " bytes", " 字节");
  if (image.fault) {
    out << Say(l, "  broken: ", "  损坏: ") << Wording(*image.fault, l);
    // The PNG reader's own error is shown only next to an image fault, in parentheses.
    if (image.pngError) out << " (" << Wording(*image.pngError, l) << ")";
  }
  out << '\n';
}

}  // namespace

int ListIcons(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
              FileSystem& files, Language l) {
  int status = 0;
  for (const std::string& path : paths) {
    const auto bytes = ReadWholeFile(files, path);
    if (!bytes) {
      // Unreadable files are reported on err, not out, and the loop moves on to the next path.
      err << "orvalen-cli: " << Say(l, "cannot read '", "无法读取 '") << path << "'\n";
      status = 1;
      continue;
    }
    const IconReport report = InspectIcon(*bytes);
    if (report.fault) {
      out << path << Say(l, ": broken: ", ": 损坏: ") << Wording(*report.fault, l) << '\n';
      status = 1;
      continue;
    }
    out << path << ": " << report.images.size() << Say(l, " image(s)", " 个图像") << '\n';
    for (const IconImageReport& image : report.images) PrintImage(image, l, out);
    // Every image is printed first, even when the report counts as broken; the status still
    // becomes 1 then.
    if (report.Broken()) status = 1;
  }
  return status;
}

}  // namespace orvalen::cli
