#include "dialog_model/preview_icon.h"

#include <algorithm>
#include <functional>

#include "format/icon_block_pixels.h"

namespace orvalen {
namespace {

// The picture that gave the image of `size`: in an icon each size is made by one picture.
std::string SourceOf(std::uint32_t size, const std::vector<PictureOutcome>& pictures) {
  for (const PictureOutcome& picture : pictures) {
    if (std::ranges::find(picture.sizes, size) != picture.sizes.end()) return picture.path;
  }
  return {};
}

}  // namespace

bool PreviewIcon::Answers(const IconRequest& request) const {
  const auto converted = [](const PictureOutcome& picture) {
    return picture.status == PictureOutcome::Status::Converted;
  };
  return request.pictures == pictures && request.recipe == recipe &&
         request.multiImage == multiImage && !made.blocks.empty() &&
         std::ranges::all_of(made.pictures, converted);
}

PreviewIcon MakePreviewIcon(const IconRequest& request, CIconBuilder& builder) {
  PreviewIcon preview{request.pictures,
                      request.recipe,
                      request.multiImage,
                      MakeIconImages(request, builder),
                      {},
                      {}};
  // Largest first, whatever the icon's order: the canvas gathers a ladder beside its largest.
  std::vector<const IconBlock*> blocks;
  for (const IconBlock& block : preview.made.blocks) blocks.push_back(&block);
  std::ranges::stable_sort(blocks, std::ranges::greater{}, &IconBlock::width);
  for (const IconBlock* block : blocks) {
    if (auto pixels = IconBlockPixels(block->bytes)) {
      preview.images.push_back(std::move(*pixels));
      preview.sources.push_back(SourceOf(block->width, preview.made.pictures));
    }
  }
  return preview;
}

}  // namespace orvalen
