#include "convert/icon_conversion.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "convert/bitmap_rgba_rows.h"
#include "convert/classic_image.h"
#include "convert/conversion_job.h"
#include "convert/memory_budget.h"
#include "convert/modern_icon.h"
#include "convert/texts.h"
#include "convert/whole_file.h"
#include "format/png_reader.h"

namespace orvalen {
namespace {

// A picture whose headers have been read: what it is and how large.
struct Source {
  std::string path;
  bool png = false;
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitCount = 0;
  BitmapInfoHeader header{};  // a bitmap's
};

void ShowError(CIconBuilder& builder, Message message, const std::string& path) {
  builder.Host().Show(message, path, MessageKind::Error);
}

// Reads the headers of the picture at `path`, a PNG when `png` (IsPngFile); nothing, its
// reader's message shown, when it cannot be read. `rows`: its rows will be read as RGBA
// (the modern road), which a bitmap may refuse.
std::optional<Source> OpenSource(CIconBuilder& builder, const std::string& path, bool png,
                                 bool rows) {
  Source source;
  source.path = path;
  source.png = png;
  if (source.png) {
    const auto bytes = ReadWholeFile(builder.Files(), path);
    if (!bytes) {
      ShowError(builder, Message::ReadFile, path);
      return std::nullopt;
    }
    const auto structure = ReadPngStructure(*bytes);
    if (!structure) {
      ShowError(builder, MessageOf(structure.error()), path);
      return std::nullopt;
    }
    source.width = structure->header.width;
    source.height = structure->header.height;
    source.bitCount = static_cast<std::uint16_t>(structure->header.BitsPerPixel());
    return source;
  }
  const auto header = builder.CheckBitmapFile(path);
  if (!header || (rows && !CanReadBitmapRgbaRows(builder, path, *header))) return std::nullopt;
  source.header = *header;
  source.width = static_cast<std::uint32_t>(std::abs(std::int64_t{header->biWidth}));
  source.height = static_cast<std::uint32_t>(std::abs(std::int64_t{header->biHeight}));
  source.bitCount = header->biBitCount;
  return source;
}

// Hands every row of the picture, top row first, to `sink`; false, its reader's message
// shown, when it cannot be read.
bool ReadRows(CIconBuilder& builder, const Source& source, const RgbaRowSink& sink) {
  if (!source.png) return ReadBitmapRgbaRows(builder, source.path, source.header, sink);
  const auto bytes = ReadWholeFile(builder.Files(), source.path);
  if (!bytes) {
    ShowError(builder, Message::ReadFile, source.path);
    return false;
  }
  const auto decoded = DecodePngRows(*bytes, sink);
  if (!decoded) {
    ShowError(builder, MessageOf(decoded.error()), source.path);
    return false;
  }
  return true;
}

Road RoadOf(const IconRecipe& recipe, const Source& source) { return RoadFor(recipe, source.png); }

// The modern road's size for a picture when the recipe names none: its larger side, at
// most 256.
std::uint32_t ProposedSide(const Source& source) {
  return std::min<std::uint32_t>(std::max(source.width, source.height), kMaxIconSide);
}

// The picture of a set that a size is best made from: the one of exactly that size, else
// the smallest larger one, else the largest (the first of equals).
std::size_t BestPictureFor(std::uint32_t size, const std::vector<const Source*>& sources) {
  const auto side = [](const Source* s) { return std::max(s->width, s->height); };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i]->width == size && sources[i]->height == size) return i;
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

// The sizes each picture of the request gives on the modern road (none for a picture that
// cannot be read or takes the classic road).
std::vector<std::vector<std::uint32_t>> ModernSizes(
    const IconRequest& request, const std::vector<std::optional<Source>>& sources) {
  std::vector<std::vector<std::uint32_t>> sizes(sources.size());
  std::vector<const Source*> modern;
  std::vector<std::size_t> indexOf;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (!sources[i] || RoadOf(request.recipe, *sources[i]) != Road::Modern) continue;
    modern.push_back(&*sources[i]);
    indexOf.push_back(i);
    if (request.recipe.sizes.empty()) sizes[i] = {ProposedSide(*sources[i])};
  }
  if (request.recipe.sizes.empty() || modern.empty()) return sizes;
  for (std::uint32_t size : request.recipe.sizes) {
    sizes[indexOf[BestPictureFor(size, modern)]].push_back(size);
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

// The modern road: the picture's images at `sizes`, but for sizes the icon already holds.
void MakeModern(CIconBuilder& builder, const Source& source, const IconRecipe& recipe,
                std::vector<std::uint32_t> sizes, PictureOutcome& outcome,
                std::vector<IconBlock>& blocks) {
  outcome.road = Road::Modern;
  outcome.depth = recipe.depth != 0 ? recipe.depth : 32;
  outcome.fit = recipe.fit.value_or(FitMode::Pad);
  const bool gaveSizes = !sizes.empty();
  std::erase_if(sizes, [&](std::uint32_t size) { return HasImageOfSize(blocks, size); });
  if (gaveSizes && sizes.empty()) {
    outcome.status = PictureOutcome::Status::Refused;
    outcome.refusal = Refusal::SameSize;
    ShowError(builder, MessageOf(Refusal::SameSize), source.path);
    return;
  }
  outcome.status = PictureOutcome::Status::Converted;
  if (sizes.empty()) return;  // every size came from a better picture
  if (!FitsMemoryBudget(source.width, source.height, sizes)) {
    outcome.status = PictureOutcome::Status::Failed;
    ShowError(builder, Message::OutOfMemory, source.path);
    return;
  }
  ShowSixteenBitNotice(builder, outcome.depth);
  PictureTransparency transparency(recipe.transparency, source.width, source.height);
  if (transparency.NeedsScan()) {
    if (!ReadRows(builder, source, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
          transparency.Scan(y, rgba);
        })) {
      outcome.status = PictureOutcome::Status::Unreadable;
      return;
    }
    transparency.FinishScan();
  }
  outcome.transparency = transparency.Used();
  ModernIconMaker maker(source.width, source.height, sizes, outcome.fit, recipe.filter,
                        transparency);
  if (!ReadRows(builder, source, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        maker.AddRow(y, rgba);
      })) {
    outcome.status = PictureOutcome::Status::Unreadable;
    return;
  }
  const std::vector<RgbaImage> pictures = maker.FinishPictures();
  for (IconBlock& block :
       MakeModernBlocks(pictures, outcome.depth, recipe.pngFrom,
                        recipe.palette.value_or(PaletteKind::Adaptive), recipe.dither))
    blocks.push_back(std::move(block));
  outcome.sizes = std::move(sizes);
}

}  // namespace

bool IsPngFile(FileSystem& files, const std::string& path) {
  const auto file = files.OpenRead(path);
  std::uint8_t start[kPngSignature.size()] = {};
  if (!file) return false;
  const auto got = file->Read(start, sizeof start);
  return got && *got == sizeof start && HasPngSignature(start);
}

std::optional<PictureFacts> ReadPictureFacts(CIconBuilder& builder, const std::string& path) {
  const std::optional<Source> source =
      OpenSource(builder, path, IsPngFile(builder.Files(), path), true);
  if (!source) return std::nullopt;
  PictureFacts facts{source->png, source->width, source->height, source->bitCount, false};
  const bool read =
      ReadRows(builder, *source, [&](std::uint32_t, std::span<const std::uint8_t> rgba) {
        for (std::size_t i = 3; i < rgba.size() && !facts.hasAlpha; i += 4)
          facts.hasAlpha = rgba[i] != 0xFF;
      });
  if (!read) return std::nullopt;
  return facts;
}

IconImages MakeIconImages(const IconRequest& request, CIconBuilder& builder) {
  IconImages result;
  const std::size_t count = request.multiImage ? request.pictures.size()
                                               : std::min<std::size_t>(1, request.pictures.size());
  // Every picture's headers first, as the options dialog checks each bitmap of a batch
  // before any is converted: one that cannot be read has its message and is left out.
  std::vector<std::optional<Source>> sources;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = request.pictures[i];
    const bool png = IsPngFile(builder.Files(), path);
    sources.push_back(OpenSource(builder, path, png, RoadFor(request.recipe, png) == Road::Modern));
    result.pictures.push_back({});
    result.pictures.back().path = path;
  }
  const auto modernSizes = ModernSizes(request, sources);
  std::string lastFolder;
  for (std::size_t i = 0; i < count; ++i) {
    if (!sources[i]) continue;
    PictureOutcome& outcome = result.pictures[i];
    const std::size_t before = result.blocks.size();
    try {
      if (RoadOf(request.recipe, *sources[i]) == Road::Classic) {
        MakeClassic(builder, *sources[i], request.recipe, outcome, result.blocks);
      } else {
        MakeModern(builder, *sources[i], request.recipe, modernSizes[i], outcome, result.blocks);
      }
    } catch (const std::bad_alloc&) {  // this picture fails; the others still convert
      result.blocks.resize(before);
      outcome.status = PictureOutcome::Status::Failed;
      ShowError(builder, Message::OutOfMemory, sources[i]->path);
    }
    if (result.blocks.size() > before) lastFolder = FolderOf(sources[i]->path);
  }
  if (result.blocks.empty()) return result;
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
