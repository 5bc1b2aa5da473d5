#include "cli/converter.h"

#include "cli/engine_wording.h"
#include "convert/conversion_job.h"
#include "convert/icon_conversion.h"

namespace orvalen::cli {
namespace {

std::string ColorText(Rgb color) {
  return std::to_string(RedOf(color)) + "," + std::to_string(GreenOf(color)) + "," +
         std::to_string(BlueOf(color));
}

// What a modern picture's transparency came from.
std::string TransparencyText(const TransparencyUsed& used, Language l) {
  switch (used.kind) {
    case TransparencyUsed::Kind::None: break;
    case TransparencyUsed::Kind::Alpha: return Say(l, "alpha of the picture", "图片的 alpha");
    case TransparencyUsed::Kind::Background:
      return Say(l, "background ", "四角的背景 ") + ColorText(used.color) +
             Say(l, " from the corners", "");
    case TransparencyUsed::Kind::Color: return Say(l, "colour ", "颜色 ") + ColorText(used.color);
  }
  return Say(l, "none", "无");
}

// What a converted picture gave, in parentheses: "48x48, 8 bits, stretched" for a classic
// image; "256,48,16, 32 bits, alpha of the picture" for modern images.
std::string Describe(const PictureOutcome& picture, Language l) {
  const std::string depth = std::to_string(picture.depth) + Say(l, " bits", " 位");
  const char* stretched = Say(l, ", stretched", ", 拉伸");
  if (picture.road == Road::Classic) {
    const std::string size = std::to_string(picture.sizes.front());
    return size + "x" + size + ", " + depth + (picture.fit == FitMode::Stretch ? stretched : "");
  }
  std::string sizes;
  for (std::uint32_t size : picture.sizes)
    sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
  const std::string fit = picture.fit == FitMode::Stretch ? stretched
                          : picture.fit == FitMode::Crop  ? Say(l, ", cropped", ", 裁剪")
                                                          : "";
  return sizes + ", " + depth + fit + ", " + TransparencyText(picture.transparency, l);
}

bool GaveImages(const PictureOutcome& picture) {
  return picture.status == PictureOutcome::Status::Converted && !picture.sizes.empty();
}

// The lines of a multi-image icon: one per picture that gave images, then the file.
void PrintMulti(const Options& options, const IconResult& result, Language l, std::ostream& out) {
  int images = 0;
  for (const PictureOutcome& picture : result.images.pictures) {
    if (picture.status != PictureOutcome::Status::Converted) continue;
    if (picture.sizes.empty()) {
      out << picture.path
          << Say(l, " -> no image (each size came from a better picture)",
                 " -> 无图像 (每个尺寸都取自更合适的图片)")
          << '\n';
    } else if (picture.road == Road::Classic) {
      const std::string target =
          options.output.empty() ? MultiIconPath(FolderOf(picture.path)) : options.output;
      ++images;
      if (l == Language::Chinese)
        out << picture.path << " -> " << target << " 的第 " << images << " 个图像 (";
      else
        out << picture.path << " -> image " << images << " of " << target << " (";
      out << Describe(picture, l) << ")\n";
    } else {
      images += static_cast<int>(picture.sizes.size());
      out << picture.path << " -> " << picture.sizes.size() << Say(l, " image(s) (", " 个图像 (")
          << Describe(picture, l) << ")\n";
    }
  }
  if (result.written != IconWriteStatus::Written) return;
  if (l == Language::Chinese)
    out << "已写入 " << result.images.target << ", 共 " << result.images.blocks.size()
        << " 个图像\n";
  else
    out << "wrote " << result.images.target << " with " << result.images.blocks.size()
        << " image(s)\n";
}

// Says on the host why the icon was not written, when it was tried and failed.
void ShowWriteFailure(const IconResult& result, Language language, MessageHost& host) {
  if (result.written && *result.written != IconWriteStatus::Written)
    host.ShowMessage(WriteFailureWording(result, language), result.images.target,
                     MessageKind::Error);
}

}  // namespace

int ConvertAll(const Options& options, MessageHost& host, std::ostream& out, FileSystem& files,
               Language language) {
  CIconBuilder builder(host, files);
  ConversionRun run(files);  // its icons' renames reach the disk before this returns
  if (options.multi) {
    const IconResult result =
        ConvertToIcon({options.bitmaps, options.recipe, true, options.output}, builder, run);
    ShowWriteFailure(result, language, host);
    if (!options.quiet) PrintMulti(options, result, language, out);
    return result.Succeeded() ? 0 : 1;
  }
  int status = 0;
  for (const std::string& path : options.bitmaps) {
    const IconResult result =
        ConvertToIcon({{path}, options.recipe, false, options.output}, builder, run);
    if (!result.Succeeded()) status = 1;
    ShowWriteFailure(result, language, host);
    if (result.written != IconWriteStatus::Written) continue;
    const PictureOutcome& picture = result.images.pictures.front();
    if (!options.quiet && GaveImages(picture))
      out << path << " -> " << result.images.target << " (" << Describe(picture, language) << ")\n";
  }
  return status;
}

}  // namespace orvalen::cli
