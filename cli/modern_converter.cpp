/*
 * Converts each picture named on the command line into the images of a multi-size icon and writes
 * them. The first bytes of each file decide its road: a PNG is decoded by the PNG reader, and
 * anything else goes through the CIconBuilder's bitmap checks and banded row reader. On both roads
 * RecipeFor derives the recipe from the options and the picture's size, a memory budget check runs
 * before any pixel is decoded, and the rows stream into a ModernIconMaker whose pictures become
 * icon blocks. Without --multi each picture's icon is written at once; with it the blocks are
 * gathered and written as one icon after the loop.
 */
#include "cli/modern_converter.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "cli/whole_file.h"
#include "convert/bitmap_rgba_rows.h"
#include "convert/conversion_job.h"
#include "convert/error_texts.h"
#include "convert/icon_builder.h"
#include "convert/memory_budget.h"
#include "convert/modern_icon.h"
#include "convert/texts.h"
#include "format/icon_file_writer.h"
#include "format/png_reader.h"

namespace orvalen::cli {
namespace {

// The sides: as the command line lists them, or proposed from the picture's size as the
// classic road proposes (16 for 16x16, 32 for 32x32, else 48).
std::vector<std::uint32_t> SidesFor(const Options& options, std::uint32_t width,
                                    std::uint32_t height) {
  // An explicit list is copied in the order given.
  if (!options.sizes.empty()) return {options.sizes.begin(), options.sizes.end()};
  // Only a square 16 or 32 keeps its own side, so 20x20 or 16x32 gives 48.
  if (width == height && (width == 16 || width == 32)) return {width};
  return {48};
}

FitMode FitFor(const Options& options, std::uint32_t width, std::uint32_t height) {
  if (options.pad) return FitMode::Pad;
  const bool proposedStretch = !(width == height && (width == 16 || width == 32));
  // Without a stretch option the classic proposal decides: a 32x32 picture is cropped and a 100x80
  // one is stretched. Padding, checked above, wins over either.
  return options.stretch.value_or(proposedStretch) ? FitMode::Stretch : FitMode::Crop;
}

ModernIconRecipe RecipeFor(const Options& options, std::uint32_t width, std::uint32_t height) {
  ModernIconRecipe recipe;
  recipe.sides = SidesFor(options, width, height);
  recipe.fit = FitFor(options, width, height);
  recipe.filter = options.filter;
  // Without -d (or a preset naming it) a modern icon is made at 32 bits.
  recipe.bitCount = static_cast<std::uint16_t>(options.depthGiven ? options.depth : 32);
  recipe.pngFrom = static_cast<std::uint32_t>(options.pngFrom.value_or(256));
  switch (options.transparency) {
    case Transparency::None: recipe.transparent = TransparentColor::None; break;
    // Auto makes the colour of the picture's top-left pixel transparent.
    case Transparency::Auto: recipe.transparent = TransparentColor::TopLeft; break;
    case Transparency::Color:
      recipe.transparent = TransparentColor::Given;
      recipe.color = FromColorRef(TransparentColorOf(options));
      break;
  }
  return recipe;
}

// What one picture yields: the blocks to write, plus the sides and depth, which are kept only for
// the printed line.
struct Converted {
  std::vector<IconBlock> blocks;
  std::vector<std::uint32_t> sides;
  std::uint16_t bitCount = 32;
};

Converted Blocks(const ModernIconRecipe& recipe, std::span<const RgbaImage> pictures) {
  // Sides and depth are copied from the recipe, so the printed count is the number of sides asked
  // for, not a count of the blocks.
  return {MakeModernBlocks(pictures, recipe.bitCount, recipe.pngFrom), recipe.sides,
          recipe.bitCount};
}

// A PNG picture's images; the reader's fault, said with the path as caption, when it
// cannot be decoded.
std::optional<Converted> ConvertPng(const Options& options, const std::string& path,
                                    MessageHost& host, FileSystem& files) {
  const auto bytes = ReadWholeFile(files, path);
  if (!bytes) {
    // Each failure on this road is captioned with the picture's path and yields no result, which
    // the caller counts as a failed picture.
    host.ShowMessage(texts::kReadFileError, path, MessageKind::Error);
    return std::nullopt;
  }
  const auto structure = ReadPngStructure(*bytes);
  if (!structure) {
    host.ShowMessage(PngErrorText(structure.error()), path, MessageKind::Error);
    return std::nullopt;
  }
  const PngHeader& header = structure->header;
  const ModernIconRecipe recipe = RecipeFor(options, header.width, header.height);
  // Checked on the header's dimensions before the maker exists or any row is decoded, so a picture
  // over the budget fails with the allocation message before any pixel memory is taken.
  if (!FitsMemoryBudget(header.width, header.height, recipe.sides)) {
    host.ShowMessage(texts::kDibAllocationFailed, path, MessageKind::Error);
    return std::nullopt;
  }
  ModernIconMaker maker(header.width, header.height, recipe);
  // Rows go straight from the decoder into the maker, so this function never holds the whole
  // decoded picture.
  const auto decoded = DecodePngRows(
      *bytes, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) { maker.AddRow(y, rgba); });
  if (!decoded) {
    host.ShowMessage(PngErrorText(decoded.error()), path, MessageKind::Error);
    return std::nullopt;
  }
  // Pictures are finished only after every row has decoded cleanly.
  const auto pictures = maker.FinishPictures();
  return Blocks(recipe, pictures);
}

// A bitmap's images; the bitmap reader has said why when it cannot be read. The rows are
// read a band at a time, so a large bitmap is never held whole.
std::optional<Converted> ConvertBitmap(const Options& options, const std::string& path,
                                       CIconBuilder& builder) {
  const auto header = builder.CheckBitmapFile(path);
  if (!header || !CanReadBitmapRgbaRows(builder, path, *header)) return std::nullopt;
  // biHeight is negative for a top-down bitmap; widening to 64 bits before abs keeps the most
  // negative 32-bit value from overflowing.
  const auto width = static_cast<std::uint32_t>(std::abs(std::int64_t{header->biWidth}));
  const auto height = static_cast<std::uint32_t>(std::abs(std::int64_t{header->biHeight}));
  const ModernIconRecipe recipe = RecipeFor(options, width, height);
  if (!FitsMemoryBudget(width, height, recipe.sides)) {
    builder.Host().ShowMessage(texts::kDibAllocationFailed, path, MessageKind::Error);
    return std::nullopt;
  }
  ModernIconMaker maker(width, height, recipe);
  if (!ReadBitmapRgbaRows(
          builder, path, *header,
          [&](std::uint32_t y, std::span<const std::uint8_t> rgba) { maker.AddRow(y, rgba); })) {
    return std::nullopt;
  }
  return Blocks(recipe, maker.FinishPictures());
}

std::string Describe(const Converted& c, const Options& options) {
  std::string sizes;
  // Sides are joined by commas in recipe order: a padded 48,32,16 recipe at 32 bits gives
  // "48,32,16, 32 bits, padded".
  for (std::uint32_t side : c.sides) sizes += (sizes.empty() ? "" : ",") + std::to_string(side);
  return sizes + ", " + std::to_string(c.bitCount) + " bits" + (options.pad ? ", padded" : "");
}

// Writes the icon; the error box and false when that fails.
bool Write(FileSystem& files, const std::string& path, const std::vector<IconBlock>& blocks,
           MessageHost& host, WriteErrorBox box) {
  const IconWriteStatus status = WriteIconBlocks(files, path, blocks);
  if (status == IconWriteStatus::Written) return true;
  // The caption is the generic error caption, not the path; `box` chooses which form of the text
  // WriteErrorText gives.
  host.ShowMessage(WriteErrorText(status, box), texts::kErrorCaption, MessageKind::Error);
  return false;
}

}  // namespace

bool IsPngFile(FileSystem& files, const std::string& path) {
  const auto file = files.OpenRead(path);
  std::uint8_t start[kPngSignature.size()] = {};
  if (!file) return false;
  const auto got = file->Read(start, sizeof start);
  // A failed read, or a file shorter than the signature, counts as not PNG and goes the bitmap
  // way.
  return got && *got == sizeof start && HasPngSignature(start);
}

int ConvertAllModern(const Options& options, MessageHost& host, std::ostream& out,
                     FileSystem& files) {
  CIconBuilder builder(host, files);
  int status = 0;
  // --multi state: the gathered blocks, the folder of the last converted picture, and whether any
  // picture converted at all.
  std::vector<IconBlock> multiBlocks;
  std::string lastFolder;
  bool anyConverted = false;
  for (const std::string& path : options.bitmaps) {
    // The options dialog's notice for 16 bits, said before each picture as the classic
    // road says it.
    if (options.depthGiven && options.depth == 16)
      host.ShowMessage(texts::kSixteenBitWarning, texts::kWarningCaption, MessageKind::Warning);
    std::optional<Converted> converted;
    try {
      converted = IsPngFile(files, path) ? ConvertPng(options, path, host, files)
                                         : ConvertBitmap(options, path, builder);
    } catch (const std::bad_alloc&) {  // this file fails; the others still convert
      host.ShowMessage(texts::kDibAllocationFailed, path, MessageKind::Error);
    }
    // A caught bad_alloc also lands here, because `converted` stayed empty.
    if (!converted) {
      status = 1;
      continue;
    }
    anyConverted = true;
    if (options.multi) {
      // Blocks accumulate in input order; nothing here merges or drops equal sizes.
      multiBlocks.insert(multiBlocks.end(), converted->blocks.begin(), converted->blocks.end());
      // A failed picture does not move the target folder.
      lastFolder = FolderOf(path);
      if (!options.quiet)
        out << path << " -> " << converted->sides.size() << " image(s) ("
            << Describe(*converted, options) << ")\n";
      continue;
    }
    // ParseOptions has already refused -o with several pictures and no --multi, so here it names
    // this one picture's icon.
    const std::string target = options.output.empty() ? SingleIconPath(path) : options.output;
    // A failed write shows two messages: the write error, then the conversion failure captioned
    // with the path.
    if (!Write(files, target, converted->blocks, host, WriteErrorBox::Short)) {
      host.ShowMessage(texts::kConversionFailed, path, MessageKind::Error);
      status = 1;
      continue;
    }
    if (!options.quiet)
      out << path << " -> " << target << " (" << Describe(*converted, options) << ")\n";
  }
  // Nothing is written when every picture failed.
  if (options.multi && anyConverted) {
    const std::string target = options.output.empty() ? MultiIconPath(lastFolder) : options.output;
    // A failed multi write returns 1, whether or not every picture converted.
    if (!Write(files, target, multiBlocks, host, WriteErrorBox::Long)) return 1;
    if (!options.quiet)
      out << "wrote " << target << " with " << multiBlocks.size() << " image(s)\n";
  }
  return status;
}

}  // namespace orvalen::cli
