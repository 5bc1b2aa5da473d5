#include "cli/converter.h"

#include "convert/conversion_job.h"
#include "convert/icon_conversion.h"

namespace orvalen::cli {
namespace {

std::string ColorText(Rgb color) {
  return std::to_string(RedOf(color)) + "," + std::to_string(GreenOf(color)) + "," +
         std::to_string(BlueOf(color));
}

// What a modern picture's transparency came from.
std::string TransparencyText(const TransparencyUsed& used) {
  switch (used.kind) {
    case TransparencyUsed::Kind::None: break;
    case TransparencyUsed::Kind::Alpha: return "alpha of the picture";
    case TransparencyUsed::Kind::Background:
      return "background " + ColorText(used.color) + " from the corners";
    case TransparencyUsed::Kind::Color: return "colour " + ColorText(used.color);
  }
  return "none";
}

// What a converted picture gave, in parentheses: "48x48, 8 bits, stretched" for a classic
// image; "256,48,16, 32 bits, alpha of the picture" for modern images.
std::string Describe(const PictureOutcome& picture) {
  const std::string depth = std::to_string(picture.depth) + " bits";
  if (picture.road == Road::Classic) {
    const std::string size = std::to_string(picture.sizes.front());
    return size + "x" + size + ", " + depth +
           (picture.fit == FitMode::Stretch ? ", stretched" : "");
  }
  std::string sizes;
  for (std::uint32_t size : picture.sizes)
    sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
  const std::string fit = picture.fit == FitMode::Stretch ? ", stretched"
                          : picture.fit == FitMode::Crop  ? ", cropped"
                                                          : "";
  return sizes + ", " + depth + fit + ", " + TransparencyText(picture.transparency);
}

bool GaveImages(const PictureOutcome& picture) {
  return picture.status == PictureOutcome::Status::Converted && !picture.sizes.empty();
}

// The lines of a multi-image icon: one per picture that gave images, then the file.
void PrintMulti(const Options& options, const IconResult& result, std::ostream& out) {
  int images = 0;
  for (const PictureOutcome& picture : result.images.pictures) {
    if (picture.status != PictureOutcome::Status::Converted) continue;
    if (picture.sizes.empty()) {
      out << picture.path << " -> no image (each size came from a better picture)\n";
    } else if (picture.road == Road::Classic) {
      const std::string target =
          options.output.empty() ? MultiIconPath(FolderOf(picture.path)) : options.output;
      out << picture.path << " -> image " << ++images << " of " << target << " ("
          << Describe(picture) << ")\n";
    } else {
      images += static_cast<int>(picture.sizes.size());
      out << picture.path << " -> " << picture.sizes.size() << " image(s) (" << Describe(picture)
          << ")\n";
    }
  }
  if (result.written == IconWriteStatus::Written)
    out << "wrote " << result.images.target << " with " << result.images.blocks.size()
        << " image(s)\n";
}

}  // namespace

int ConvertAll(const Options& options, MessageHost& host, std::ostream& out, FileSystem& files) {
  CIconBuilder builder(host, files);
  if (options.multi) {
    const IconResult result =
        ConvertToIcon({options.bitmaps, options.recipe, true, options.output}, builder);
    if (!options.quiet) PrintMulti(options, result, out);
    return result.Succeeded() ? 0 : 1;
  }
  int status = 0;
  std::vector<std::string> written;
  for (const std::string& path : options.bitmaps) {
    const IconResult result =
        ConvertToIcon({{path}, options.recipe, false, options.output}, builder, written);
    if (!result.Succeeded()) status = 1;
    if (result.written != IconWriteStatus::Written) continue;
    written.push_back(result.images.target);
    const PictureOutcome& picture = result.images.pictures.front();
    if (!options.quiet && GaveImages(picture))
      out << path << " -> " << result.images.target << " (" << Describe(picture) << ")\n";
  }
  return status;
}

}  // namespace orvalen::cli
