/*
 * Takes icons apart for --extract: the output folder is made first, then each path goes to
 * ExtractIconImages, whose written files are echoed on out and whose one failure (read, existing
 * file or write) is worded on err.
 */
#include "cli/extract_icons.h"

#include "cli/engine_wording.h"
#include "convert/icon_extraction.h"

namespace orvalen::cli {
namespace {

// Why an icon cannot be taken apart.
std::string Wording(PictureError error, Language l) {
  // Uses the engine's icon-reading wording when it has one, else the error's general message
  // worded as for conversions.
  return IconReadWording(error, l).value_or(cli::Wording(MessageOf(error), l));
}

}  // namespace

int ExtractIcons(const std::vector<std::string>& paths, const std::string& folder, bool force,
                 std::ostream& out, std::ostream& err, FileSystem& files, Language l) {
  if (!folder.empty()) {
    if (const std::error_code error = MakeFolders(folder)) {
      err << "orvalen-cli: " << folder << Say(l, ": cannot create the folder", ": 无法创建文件夹");
      if (const std::string reason = SystemReasonText(error); !reason.empty())
        err << ": " << reason;
      err << '\n';
      // A folder that cannot be made stops the run before any icon is read.
      return 1;
    }
  }
  int status = 0;
  for (const std::string& path : paths) {
    const ExtractionResult result = ExtractIconImages(files, path, folder, force);
    for (const std::string& written : result.written) out << path << " -> " << written << '\n';
    if (result.Succeeded()) continue;
    status = 1;
    err << "orvalen-cli: ";
    // The files written before a failure were already printed above, so a partly taken-apart icon
    // shows both its files and its error.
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
