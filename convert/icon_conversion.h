// The whole conversion of one picture, or of the set of pictures of one multi-image icon,
// into an icon: reading, the recipe settled for each picture, the images, the target and
// the write. The command line and the Windows program call it alike; they only gather the
// recipe and show what became of each picture.
//
// Each picture takes its road by itself and the recipe (RoadFor): a bitmap the classic road
// unless the recipe asks for what only the modern road makes, every other picture the modern
// road. Its file is read through its picture source (format/picture_source.h); a file of
// several pictures (an icon's images) gives its sizes as a set does, each from its best image.
//
// Messages: every failure is shown on the builder's host as it happens, in the texts of
// convert/error_texts.h, with the picture's path as caption: the reader's message for a
// picture that cannot be read, then "转换操作时发生错误!" for one that was read but not
// converted (or, alone in its icon, not written); the options dialog's notice before each
// picture converted at 16 bits; the write's error box (the short one for one picture, the
// long one for a set). Refusals (two images of one size, a target that is one of the
// pictures or already written in this run) are shown with RefusalText.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/conversion_run.h"
#include "convert/error_texts.h"
#include "convert/icon_builder.h"
#include "convert/icon_recipe.h"
#include "convert/picture_transparency.h"
#include "format/icon_block.h"
#include "format/icon_file_writer.h"
#include "format/picture_source.h"

namespace orvalen {

// What the headers of the picture at `path` say, read without its pixels (an icon's: its
// largest image's, the deepest of equals); nothing when it cannot be read, its reader's
// message then shown on the builder's host.
std::optional<PictureFacts> ReadPictureFacts(CIconBuilder& builder, const std::string& path);

// One icon to make.
struct IconRequest {
  std::vector<std::string> pictures;  // one picture, or the pictures of one set, in order
  IconRecipe recipe;
  // The pictures are the images of one multi-image icon (even when there is one). The
  // modern road then takes each size from the best picture: the one of exactly that size,
  // else the smallest larger one, else the largest; without sizes in the recipe each
  // picture gives its own size, and a picture whose size an earlier one gave is refused.
  bool multiImage = false;
  // Where the icon goes. Empty: the picture's path with ".ico" for its extension
  // (SingleIconPath), or, for a set, multi_resource_icon.ico in the folder of the last
  // picture converted (MultiIconPath).
  std::string target;
  // A stop requested here abandons the pictures not yet made (the rest of the request is
  // then not converted, and nothing is written).
  std::stop_token stop = {};
};

// What became of one picture of the request.
struct PictureOutcome {
  enum class Status {
    Converted,   // it gave the images in `sizes` (a picture of a set may give none: every
                 // size came from a better picture)
    Unreadable,  // it cannot be read
    Failed,      // it was read but not converted
    Refused,     // see `refusal`
    Stopped,     // the request's stop token ended it before it was made
  };
  std::string path;
  Status status = Status::Unreadable;
  std::optional<Refusal> refusal;
  Road road = Road::Classic;
  // As settled for this picture: the sizes of the images it gave, in order, their depth
  // and fit, and what its transparency came from (the classic road reports its rule:
  // Auto as Background of no colour, a colour as Color).
  std::vector<std::uint32_t> sizes;
  std::uint16_t depth = 0;
  FitMode fit = FitMode::Pad;
  TransparencyUsed transparency;
};

// The images of one icon, made in memory.
struct IconImages {
  std::vector<IconBlock> blocks;         // in the order the file holds them, exactly
  std::vector<PictureOutcome> pictures;  // one per picture of the request, in order
  std::string target;                    // where the icon goes (empty: no image was made)
};

// Makes the images of the request's icon; writes nothing. Each picture's images follow the
// previous picture's, each picture's in the recipe's order of sizes. What WriteIcon writes
// from them is exactly these blocks.
IconImages MakeIconImages(const IconRequest& request, CIconBuilder& builder);

// The result of a conversion.
struct IconResult {
  IconImages images;
  // The write's result; nothing when there was no image to write or the target was refused.
  std::optional<IconWriteStatus> written;
  // When the write failed: the file layer's account of it (the step and the system's
  // reason, worded by WriteFailureReason); nothing when the icon was written, or when the
  // icon was too large for its directory and nothing was tried.
  std::optional<WriteFailure> writeFailure;
  bool Succeeded() const;  // every picture converted and the icon written
};

// Writes images that MakeIconImages made for `request` to their target, exactly as they are,
// as an icon of `run`. A target that names one of the request's pictures, or an icon the run
// has written, is refused (ConversionRun::RefusalOf), nothing written, and the refusal is
// the last converted picture's. Without a run, the icon is a run of its own: its rename
// reaches the disk before this returns.
IconResult WriteIconImages(IconImages images, const IconRequest& request, CIconBuilder& builder,
                           ConversionRun& run);
IconResult WriteIconImages(IconImages images, const IconRequest& request, CIconBuilder& builder);

// The whole conversion: MakeIconImages, then WriteIconImages.
IconResult ConvertToIcon(const IconRequest& request, CIconBuilder& builder, ConversionRun& run);
IconResult ConvertToIcon(const IconRequest& request, CIconBuilder& builder);

}  // namespace orvalen
