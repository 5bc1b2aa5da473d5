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
// image; "256,48,16, 32 bits, alpha of the picture" for modern images, "32+8 bits" when
// each size was also made at `moreDepths`.
std::string Describe(const PictureOutcome& picture, const std::vector<std::uint16_t>& moreDepths,
                     Language l) {
  std::string depth = std::to_string(picture.depth);
  if (picture.road == Road::Modern)
    for (std::uint16_t more : moreDepths) depth += "+" + std::to_string(more);
  depth += Say(l, " bits", " 位");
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
                          : picture.fit == FitMode::Copy  ? Say(l, ", copied", ", 复制")
                                                          : "";
  return sizes + ", " + depth + fit + ", " + TransparencyText(picture.transparency, l);
}

bool GaveImages(const PictureOutcome& picture) {
  return picture.status == PictureOutcome::Status::Converted && !picture.sizes.empty();
}

// Whether the picture at `path`, which made a classic image, is a 32-bit bitmap with alpha:
// the classic road ignores alpha (and keys the top-left colour). Quiet: a picture that
// cannot be read is told by its conversion.
bool LostAlpha(const std::string& path, FileSystem& files) {
  auto opened = OpenPictureFile(files, path);
  if (!opened || opened->size() != 1) return false;
  PictureSource& picture = *opened->front();
  if (picture.Facts().format != PictureFormat::Bitmap || picture.Facts().bitCount != 32)
    return false;
  const auto alpha = PictureHasAlpha(picture);
  return alpha && *alpha;
}

// One line for each picture of the icon that lost its alpha on the classic road.
void NoticeLostAlpha(const IconResult& result, Language l, FileSystem& files, MessageHost& host) {
  for (const PictureOutcome& picture : result.images.pictures) {
    if (picture.road != Road::Classic || !GaveImages(picture)) continue;
    const std::string& path = picture.path;
    if (!LostAlpha(path, files)) continue;
    host.ShowMessage(Say(l,
                         "note: a classic icon ignores this bitmap's alpha; --preset windows or "
                         "-d 32 keeps it",
                         "注意: 经典图标忽略此位图的 alpha; 使用 --preset windows 或 -d 32 "
                         "可保留"),
                     path, MessageKind::Warning);
  }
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
      out << Describe(picture, options.recipe.moreDepths, l) << ")\n";
    } else {
      images += static_cast<int>(picture.sizes.size());
      out << picture.path << " -> " << picture.sizes.size() << Say(l, " image(s) (", " 个图像 (")
          << Describe(picture, options.recipe.moreDepths, l) << ")\n";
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
    NoticeLostAlpha(result, language, files, host);
    if (!options.quiet) PrintMulti(options, result, language, out);
    return result.Succeeded() ? 0 : 1;
  }
  int status = 0;
  for (const std::string& path : options.bitmaps) {
    const IconResult result =
        ConvertToIcon({{path}, options.recipe, false, options.output}, builder, run);
    if (!result.Succeeded()) status = 1;
    ShowWriteFailure(result, language, host);
    NoticeLostAlpha(result, language, files, host);
    if (result.written != IconWriteStatus::Written) continue;
    const PictureOutcome& picture = result.images.pictures.front();
    if (!options.quiet && GaveImages(picture))
      out << path << " -> " << result.images.target << " ("
          << Describe(picture, options.recipe.moreDepths, language) << ")\n";
  }
  return status;
}

}  // namespace orvalen::cli
