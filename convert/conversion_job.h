// One conversion of a batch on the classic road: turns the bitmap at m_path into one image
// of the batch's icon set with the given recipe, and writes the icon file when the set is complete.
// Free of any dialog: the options dialog's rules (dialog_model/) and the command-line converter
// both call it.
#pragma once

#include <optional>
#include <string>

#include "convert/conversion_run.h"
#include "convert/icon_builder.h"
#include "convert/icon_recipe.h"
#include "convert/message_host.h"
#include "format/icon_image.h"

namespace orvalen {

// The batch a job belongs to, and what it leaves for the jobs after it. The options dialog
// keeps one for its whole batch, the command-line converter one per command line.
struct ConversionJobMembers {
  std::string m_path;     // the bitmap; cut to its folder in multi-image mode
  int m_imageIndex = 0;   // slot of the icon set this job fills
  int m_imageCount = 1;   // images of the multi-image file
  bool m_isLast = false;  // the last bitmap of a multi-image batch
  bool m_multiResource = false;
  IconSet* m_iconSet = nullptr;  // the batch's set; not owned
  // The latest job's or batch end's write result; nothing when neither wrote.
  std::optional<IconWriteStatus> m_writeResult;
  // Multi-image mode: converted images that no file holds yet, and the folder of the
  // latest converted bitmap, where they go.
  bool m_imagesUnwritten = false;
  std::string m_lastConvertedFolder;
  // The run the batch's icons are written in, which refuses an icon that would replace an
  // earlier one or the bitmap; not owned. None: each icon is a run of its own.
  ConversionRun* m_run = nullptr;
};

// How a job ended.
enum class JobResult {
  Converted,  // the image is in the set (and, in single-image mode, its icon written)
  Stopped,    // the bitmap could not be read or converted, or its icon not written: the
              // batch stops here (the reader or the job has said why)
};

// The name of the multi-image icon file.
inline constexpr const char* kMultiImageFileName = "multi_resource_icon.ico";

// Where the job writes: the bitmap's path with the extension of its file name (from the
// name's last dot) replaced by ".ico", or ".ico" appended when the name has none; in
// multi-image mode the file above in the bitmap's folder (the path is cut to it).
std::string SingleIconPath(const std::string& bitmapPath);
std::string FolderOf(const std::string& path);
std::string MultiIconPath(const std::string& folder);
// The file named `name` in `folder` (the current folder when empty).
std::string PathIn(const std::string& folder, const std::string& name);
// The path's file name without its extension (from the name's last dot).
std::string FileNameStem(const std::string& path);

// Writes the converted images of a multi-image batch that no file holds yet into
// multi_resource_icon.ico in the folder of the latest converted bitmap (or `outputPath`),
// in batch order, and shows the long error box on `host` when that fails. The job for the
// batch's last bitmap calls it; so does whoever ends a batch in any other way (the last
// bitmap skipped, unreadable or failed, or Cancel), so that no converted image is lost.
// Sets and returns the writer's result; nothing, and nothing written, when no image waits.
std::optional<IconWriteStatus> WriteUnwrittenImages(ConversionJobMembers& members,
                                                    CIconBuilder& builder, MessageHost& host,
                                                    const std::string& outputPath = {});

// Runs the job with a classic recipe: one size of 16, 32 or 48, a depth of 4, 8, 16 or 24
// and a fit of Stretch or Crop (anything else fails the job). Auto transparency keys the
// colour of the image's top-left pixel; a colour keys that colour, black included. `host` shows the
// job's write errors (the options dialog's own boxes). A single-image icon that would replace
// the bitmap or an icon the run has written is refused: nothing is written, the refusal's
// text shows on `host` with the bitmap's path as caption, and the batch stops there. `outputPath`,
// when not empty, replaces the icon path formed from the bitmap's (the command-line converter's
// --output). A multi-image job whose final write fails has still converted its image: the write's
// result is in m_writeResult.
[[nodiscard]] JobResult RunConversionJob(const IconRecipe& recipe, ConversionJobMembers& members,
                                         CIconBuilder& builder, MessageHost& host,
                                         const std::string& outputPath = {});

}  // namespace orvalen
