#include "cli/list_icons.h"

#include "convert/whole_file.h"
#include "format/icon_inspector.h"

namespace orvalen::cli {
namespace {

void PrintImage(const IconImageReport& image, std::ostream& out) {
  out << "  " << image.index + 1 << "  " << image.width << "x" << image.height << "  "
      << image.bitCount << " bits  " << (image.kind == IconImageKind::Png ? "PNG" : "BMP") << "  "
      << image.bytes << " bytes";
  if (image.fault) {
    out << "  broken: " << DescribeIconFault(*image.fault);
    if (image.pngError) out << " (" << DescribePngError(*image.pngError) << ")";
  }
  out << '\n';
}

}  // namespace

int ListIcons(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
              FileSystem& files) {
  int status = 0;
  for (const std::string& path : paths) {
    const auto bytes = ReadWholeFile(files, path);
    if (!bytes) {
      err << "orvalen-cli: cannot read '" << path << "'\n";
      status = 1;
      continue;
    }
    const IconReport report = InspectIcon(*bytes);
    if (report.fault) {
      out << path << ": broken: " << DescribeIconFault(*report.fault) << '\n';
      status = 1;
      continue;
    }
    out << path << ": " << report.images.size() << " image(s)\n";
    for (const IconImageReport& image : report.images) PrintImage(image, out);
    if (report.Broken()) status = 1;
  }
  return status;
}

}  // namespace orvalen::cli
