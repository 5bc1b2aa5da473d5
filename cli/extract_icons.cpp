#include "cli/extract_icons.h"

#include "cli/engine_wording.h"
#include "convert/icon_extraction.h"

namespace orvalen::cli {
namespace {

// Why an icon cannot be taken apart.
std::string Wording(PictureError error, Language l) {
  switch (error) {
    case PictureError::Open: return cli::Wording(Message::OpenFile, l);
    case PictureError::Read: return cli::Wording(Message::ReadFile, l);
    case PictureError::NotBitmap:
    case PictureError::Os2Bitmap:
    case PictureError::NotPicture:
      return Say(l, "not an icon this program can read", "不是本程序认可的图标文件");
    case PictureError::TooLarge:
      return Say(l, "the icon is too large to read", "图标太大, 无法读取");
    case PictureError::Stopped: return Say(l, "stopped", "已停止");
  }
  return cli::Wording(Message::ReadFile, l);
}

}  // namespace

int ExtractIcons(const std::vector<std::string>& paths, const std::string& folder, bool force,
                 std::ostream& out, std::ostream& err, FileSystem& files, Language l) {
  int status = 0;
  for (const std::string& path : paths) {
    const ExtractionResult result = ExtractIconImages(files, path, folder, force);
    for (const std::string& written : result.written) out << path << " -> " << written << '\n';
    if (result.Succeeded()) continue;
    status = 1;
    err << "orvalen-cli: ";
    if (result.readError) {
      err << path << ": " << Wording(*result.readError, l);
    } else if (result.existing) {
      err << *result.existing
          << Say(l, ": already exists; nothing was written (--force replaces it)",
                 ": 已存在; 未写入任何文件 (--force 可替换)");
    } else {
      err << *result.failedPath << ": " << WriteFailureWording(*result.writeFailure, l);
    }
    err << '\n';
  }
  return status;
}

}  // namespace orvalen::cli
