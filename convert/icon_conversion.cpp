#include "convert/icon_conversion.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "convert/classic_image.h"
#include "convert/conversion_job.h"
#include "convert/memory_budget.h"
#include "convert/modern_icon.h"
#include "convert/picture_pass.h"
#include "convert/texts.h"

namespace orvalen {
namespace {

// One picture whose headers have been read: what it is and how large, with its reader.
struct Source {
  std::string path;
  PictureFacts facts;
  BitmapInfoHeader header{};               // the classic road's: the bitmap as checked
  std::unique_ptr<PictureSource> picture;  // the modern road's reader
};

// The pictures of one file of the request: one, or an icon's images; none when the file
// cannot be read.
struct FileSources {
  Road road = Road::Classic;
  std::vector<Source> pictures;
};

void ShowError(CIconBuilder& builder, Message message, const std::string& path) {
  builder.Host().Show(message, path, MessageKind::Error);
}

// A picture's reader's message: a bitmap's as the bitmap reader shows it, any other as an error.
void ShowPictureError(CIconBuilder& builder, PictureError error, PictureFormat format,
                      const std::string& path) {
  builder.Host().Show(MessageOf(error), path,
                      format == PictureFormat::Bitmap ? MessageKind::Plain : MessageKind::Error);
}

// Reads the headers of the picture file at `path` for the road it takes with `recipe`; its
// reader's message shown when it cannot be read. A file of several pictures lists its
// deepest picture of each size first, so that it is the one a size takes.
FileSources OpenFile(CIconBuilder& builder, const std::string& path, const IconRecipe& recipe) {
  const PictureFormat format = PictureFormatOfFile(builder.Files(), path);
  FileSources file;
  file.road = RoadFor(recipe, format != PictureFormat::Bitmap);
  if (file.road == Road::Classic) {
    const auto header = builder.CheckBitmapFile(path);
    if (!header) return file;
    Source source;
    source.path = path;
    source.header = *header;
    source.facts = {PictureFormat::Bitmap,
                    static_cast<std::uint32_t>(std::abs(std::int64_t{header->biWidth})),
                    static_cast<std::uint32_t>(std::abs(std::int64_t{header->biHeight})),
                    header->biBitCount, false};
    file.pictures.push_back(std::move(source));
    return file;
  }
  auto opened = OpenPictureFile(builder.Files(), path);
  if (!opened) {
    ShowPictureError(builder, opened.error(), format, path);
    return file;
  }
  for (std::unique_ptr<PictureSource>& picture : *opened) {
    Source source;
    source.path = path;
    source.facts = picture->Facts();
    source.picture = std::move(picture);
    file.pictures.push_back(std::move(source));
  }
  std::stable_sort(
      file.pictures.begin(), file.pictures.end(),
      [](const Source& a, const Source& b) { return a.facts.bitCount > b.facts.bitCount; });
  return file;
}

// The modern road's size for a picture when the recipe names none: its larger side, at
// most 256.
std::uint32_t ProposedSide(const Source& source) {
  return std::min<std::uint32_t>(std::max(source.facts.width, source.facts.height), kMaxIconSide);
}

// The picture of a set that a size is best made from: the one of exactly that size, else
// the smallest larger one, else the largest (the first of equals).
std::size_t BestPictureFor(std::uint32_t size, const std::vector<const Source*>& sources) {
  const auto side = [](const Source* s) { return std::max(s->facts.width, s->facts.height); };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i]->facts.width == size && sources[i]->facts.height == size) return i;
  }
  std::optional<std::size_t> smallestLarger;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::uint32_t s = side(sources[i]);
    if (s > size && (!smallestLarger || s < side(sources[*smallestLarger]))) smallestLarger = i;
    if (s > side(sources[largest])) largest = i;
  }
  return smallestLarger.value_or(largest);
}

// The sizes each picture of each file gives on the modern road (none for a file that takes
// the classic road). Without sizes in the recipe each picture gives its own, but for a size
// that an earlier picture of its own file gives.
std::vector<std::vector<std::vector<std::uint32_t>>> ModernSizes(
    const IconRequest& request, const std::vector<FileSources>& files) {
  std::vector<std::vector<std::vector<std::uint32_t>>> sizes(files.size());
  std::vector<const Source*> modern;
  std::vector<std::pair<std::size_t, std::size_t>> indexOf;  // file, picture
  for (std::size_t f = 0; f < files.size(); ++f) {
    sizes[f].resize(files[f].pictures.size());
    if (files[f].road != Road::Modern) continue;
    std::vector<std::uint32_t> given;
    for (std::size_t p = 0; p < files[f].pictures.size(); ++p) {
      modern.push_back(&files[f].pictures[p]);
      indexOf.emplace_back(f, p);
      const std::uint32_t side = ProposedSide(files[f].pictures[p]);
      if (!request.recipe.sizes.empty() || std::ranges::find(given, side) != given.end()) continue;
      given.push_back(side);
      sizes[f][p] = {side};
    }
  }
  if (request.recipe.sizes.empty() || modern.empty()) return sizes;
  for (std::uint32_t size : request.recipe.sizes) {
    const auto [f, p] = indexOf[BestPictureFor(size, modern)];
    sizes[f][p].push_back(size);
  }
  return sizes;
}

bool HasImageOfSize(const std::vector<IconBlock>& blocks, std::uint32_t size) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const IconBlock& block) {
    return block.width == size && block.height == size;
  });
}

void ShowSixteenBitNotice(CIconBuilder& builder, std::uint16_t depth) {
  if (depth == 16)
    builder.Host().Show(Message::SixteenBits, texts::kWarningCaption, MessageKind::Warning);
}

// The classic road: the one image of a bitmap.
void MakeClassic(CIconBuilder& builder, const Source& source, const IconRecipe& recipe,
                 PictureOutcome& outcome, std::vector<IconBlock>& blocks) {
  const IconRecipe settled = SettleClassicRecipe(recipe, source.header);
  outcome.road = Road::Classic;
  outcome.depth = settled.depth;
  outcome.fit = *settled.fit;
  const TransparencyRule& rule = settled.transparency;
  outcome.transparency = {rule.kind == TransparencyRule::Kind::None ? TransparencyUsed::Kind::None
                          : rule.kind == TransparencyRule::Kind::Auto
                              ? TransparencyUsed::Kind::Background
                              : TransparencyUsed::Kind::Color,
                          rule.color};
  ShowSixteenBitNotice(builder, settled.depth);
  IconImage image;
  if (!MakeClassicImage(builder, source.path, settled, image)) {
    outcome.status = PictureOutcome::Status::Failed;
    ShowError(builder, Message::ConversionFailed, source.path);
    return;
  }
  blocks.push_back(FileBlockOf(image));
  outcome.sizes = settled.sizes;
  outcome.status = PictureOutcome::Status::Converted;
}

// The images of one picture at `sizes`, appended to `blocks` and to `outcome`'s sizes; false,
// its message shown and `outcome` saying why, when they cannot be made.
bool MakeModernPicture(CIconBuilder& builder, const Source& source, const IconRequest& request,
                       const std::vector<std::uint32_t>& sizes, PictureOutcome& outcome,
                       std::vector<IconBlock>& blocks) {
  const IconRecipe& recipe = request.recipe;
  const PictureFacts& facts = source.facts;
  if (!FitsMemoryBudget(facts.width, facts.height, sizes)) {
    outcome.status = PictureOutcome::Status::Failed;
    ShowError(builder, Message::OutOfMemory, source.path);
    return false;
  }
  PictureTransparency transparency(recipe.transparency, facts.width, facts.height);
  ModernIconMaker maker(facts.width, facts.height, sizes, outcome.fit, recipe.filter, transparency,
                        recipe.marginPercent);
  if (const auto error = ReadPictureForIcon(*source.picture, transparency, maker, request.stop)) {
    if (*error == PictureError::Stopped) {
      outcome.status = PictureOutcome::Status::Stopped;
    } else {
      outcome.status = PictureOutcome::Status::Unreadable;
      ShowPictureError(builder, *error, facts.format, source.path);
    }
    return false;
  }
  outcome.transparency = transparency.Used();
  const std::vector<RgbaImage> pictures = maker.FinishPictures();
  std::vector<std::uint16_t> depths = {outcome.depth};
  depths.insert(depths.end(), recipe.moreDepths.begin(), recipe.moreDepths.end());
  for (std::uint16_t depth : depths) {
    for (IconBlock& block :
         MakeModernBlocks(pictures, depth, recipe.pngFrom,
                          recipe.palette.value_or(PaletteKind::Adaptive), recipe.dither))
      blocks.push_back(std::move(block));
  }
  outcome.sizes.insert(outcome.sizes.end(), sizes.begin(), sizes.end());
  return true;
}

// The modern road: the images each picture of the file gives at its `sizes`, but for sizes
// the icon already holds. A file whose every size the icon holds is refused.
void MakeModern(CIconBuilder& builder, const FileSources& file, const IconRequest& request,
                std::vector<std::vector<std::uint32_t>> sizes, PictureOutcome& outcome,
                std::vector<IconBlock>& blocks) {
  outcome.road = Road::Modern;
  outcome.depth = request.recipe.depth != 0 ? request.recipe.depth : 32;
  outcome.fit = request.recipe.fit.value_or(FitMode::Pad);
  bool gaveSizes = false, sizesLeft = false;
  for (std::vector<std::uint32_t>& pictureSizes : sizes) {
    gaveSizes = gaveSizes || !pictureSizes.empty();
    std::erase_if(pictureSizes, [&](std::uint32_t size) { return HasImageOfSize(blocks, size); });
    sizesLeft = sizesLeft || !pictureSizes.empty();
  }
  if (gaveSizes && !sizesLeft) {
    outcome.status = PictureOutcome::Status::Refused;
    outcome.refusal = Refusal::SameSize;
    ShowError(builder, MessageOf(Refusal::SameSize), outcome.path);
    return;
  }
  outcome.status = PictureOutcome::Status::Converted;
  if (!sizesLeft) return;  // every size came from a better picture
  ShowSixteenBitNotice(builder, outcome.depth);
  for (std::uint16_t depth : request.recipe.moreDepths) ShowSixteenBitNotice(builder, depth);
  const std::size_t before = blocks.size();
  for (std::size_t p = 0; p < file.pictures.size(); ++p) {
    if (sizes[p].empty()) continue;
    if (!MakeModernPicture(builder, file.pictures[p], request, sizes[p], outcome, blocks)) {
      blocks.resize(before);  // a file's images are made all or none
      outcome.sizes.clear();
      return;
    }
  }
}

}  // namespace

std::optional<PictureFacts> ReadPictureFacts(CIconBuilder& builder, const std::string& path) {
  const PictureFormat format = PictureFormatOfFile(builder.Files(), path);
  const auto opened = OpenPictureFile(builder.Files(), path);
  if (!opened) {
    ShowPictureError(builder, opened.error(), format, path);
    return std::nullopt;
  }
  const auto larger = [](const std::unique_ptr<PictureSource>& a,
                         const std::unique_ptr<PictureSource>& b) {
    const PictureFacts &x = a->Facts(), &y = b->Facts();
    return std::pair(std::uint64_t{x.width} * x.height, x.bitCount) <
           std::pair(std::uint64_t{y.width} * y.height, y.bitCount);
  };
  return (*std::max_element(opened->begin(), opened->end(), larger))->Facts();
}

IconImages MakeIconImages(const IconRequest& request, CIconBuilder& builder) {
  IconImages result;
  const std::size_t count = request.multiImage ? request.pictures.size()
                                               : std::min<std::size_t>(1, request.pictures.size());
  // Every picture's headers first, as the options dialog checks each bitmap of a batch
  // before any is converted: one that cannot be read has its message and is left out.
  std::vector<FileSources> files;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = request.pictures[i];
    result.pictures.push_back({});
    result.pictures.back().path = path;
    try {
      files.push_back(OpenFile(builder, path, request.recipe));
    } catch (const std::bad_alloc&) {  // this picture fails; the others still convert
      files.push_back({});
      result.pictures.back().status = PictureOutcome::Status::Failed;
      ShowError(builder, Message::OutOfMemory, path);
    }
  }
  const auto modernSizes = ModernSizes(request, files);
  std::string lastFolder;
  bool stopped = false;
  for (std::size_t i = 0; i < count; ++i) {
    PictureOutcome& outcome = result.pictures[i];
    if (request.stop.stop_requested()) outcome.status = PictureOutcome::Status::Stopped;
    if (outcome.status == PictureOutcome::Status::Stopped) {
      stopped = true;
      continue;
    }
    if (files[i].pictures.empty()) continue;
    const std::size_t before = result.blocks.size();
    try {
      if (files[i].road == Road::Classic) {
        MakeClassic(builder, files[i].pictures.front(), request.recipe, outcome, result.blocks);
      } else {
        MakeModern(builder, files[i], request, modernSizes[i], outcome, result.blocks);
      }
    } catch (const std::bad_alloc&) {  // this picture fails; the others still convert
      result.blocks.resize(before);
      outcome.sizes.clear();
      outcome.status = PictureOutcome::Status::Failed;
      ShowError(builder, Message::OutOfMemory, outcome.path);
    }
    stopped = stopped || outcome.status == PictureOutcome::Status::Stopped;
    if (result.blocks.size() > before) lastFolder = FolderOf(outcome.path);
  }
  if (stopped) result.blocks.clear();  // an icon abandoned part way is not written
  if (result.blocks.empty()) return result;
  if (!request.recipe.moreDepths.empty()) OrderBySizeThenDepth(result.blocks);
  if (!request.target.empty())
    result.target = request.target;
  else if (request.multiImage)
    result.target = MultiIconPath(lastFolder);
  else
    result.target = SingleIconPath(request.pictures.front());
  return result;
}

bool IconResult::Succeeded() const {
  return written == IconWriteStatus::Written &&
         std::all_of(images.pictures.begin(), images.pictures.end(), [](const PictureOutcome& p) {
           return p.status == PictureOutcome::Status::Converted;
         });
}

IconResult ConvertToIcon(const IconRequest& request, CIconBuilder& builder, ConversionRun& run) {
  return WriteIconImages(MakeIconImages(request, builder), request, builder, run);
}

IconResult ConvertToIcon(const IconRequest& request, CIconBuilder& builder) {
  ConversionRun run(builder.Files());
  return ConvertToIcon(request, builder, run);
}

IconResult WriteIconImages(IconImages made, const IconRequest& request, CIconBuilder& builder) {
  ConversionRun run(builder.Files());
  return WriteIconImages(std::move(made), request, builder, run);
}

IconResult WriteIconImages(IconImages made, const IconRequest& request, CIconBuilder& builder,
                           ConversionRun& run) {
  IconResult result{std::move(made), std::nullopt, std::nullopt};
  IconImages& images = result.images;
  if (images.blocks.empty()) return result;
  // The picture refused when the target is not free: the last one that gave an image.
  auto last = std::find_if(images.pictures.rbegin(), images.pictures.rend(), [](const auto& p) {
    return p.status == PictureOutcome::Status::Converted && !p.sizes.empty();
  });
  if (const std::optional<Refusal> refusal = run.RefusalOf(images.target, request.pictures)) {
    last->status = PictureOutcome::Status::Refused;
    last->refusal = refusal;
    ShowError(builder, MessageOf(*refusal), last->path);
    return result;
  }
  const IconWriteResult write = run.Write(images.target, images.blocks);
  result.written = write.status;
  result.writeFailure = write.failure;
  if (write.status != IconWriteStatus::Written) {
    builder.Host().ShowWriteError(write.status,
                                  request.multiImage ? WriteErrorBox::Long : WriteErrorBox::Short);
    if (!request.multiImage) ShowError(builder, Message::ConversionFailed, last->path);
  }
  return result;
}

}  // namespace orvalen
