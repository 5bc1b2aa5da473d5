// One press of Convert in the options dialog: turns the bitmap at m_path into one image of
// the batch's icon set with the options the dialog's controls hold, writes the icon file
// when the set is complete, and gives the code that ends the dialog. Free of any dialog:
// the options dialog and the command-line converter both call it.
#pragma once

#include <string>

#include "convert/icon_builder.h"
#include "format/icon_image.h"
#include "convert/message_host.h"

namespace orvalen {

// End codes of the options dialog; the control ids double as end codes.
inline constexpr int kEndConverted = 1016;  // IDC_CONVERT
inline constexpr int kEndSkipped = 1018;    // IDC_SKIP
inline constexpr int kEndCancelled = 2;     // IDCANCEL

// Colour bits for each position of the depth trackbar (0 at the top).
inline constexpr int kDepthBits[] = {4, 8, 16, 24};
inline constexpr int kSixteenBitPosition = 2;

// What the dialog's controls hold when Convert is pressed.
struct JobControls {
  int depthPosition = 1;
  bool size16 = false;
  bool size32 = false;
  bool size48 = false;
  bool stretch = false;
  bool transparent = false;
  bool autoMask = false;
  std::string redText;
  std::string greenText;
  std::string blueText;
};

// The members of the options dialog that the job reads and changes; the dialog derives
// from this, the batch driver sets them.
struct ConversionJobMembers {
  std::string m_path;          // the bitmap; cut to its folder in multi-image mode
  int m_depthPos = 1;          // trackbar position of the last Convert
  int m_imageIndex = 0;        // slot of the icon set this job fills
  int m_imageCount = 1;        // images of the multi-image file
  bool m_isLast = false;       // the last bitmap of a multi-image batch
  bool m_multiResource = false;
  IconSet* m_iconSet = nullptr;  // the batch's set; not owned
  int m_writeResult = -1;        // the latest job's or batch end's write result; -1: none
  // Multi-image mode: converted images that no file holds yet, and the folder of the
  // latest converted bitmap, where they go.
  bool m_imagesUnwritten = false;
  std::string m_lastConvertedFolder;
};

// The name of the multi-image icon file.
inline constexpr const char* kMultiImageFileName = "multi_resource_icon.ico";

// Where the job writes: the bitmap's path with the extension of its file name (from the
// name's last dot) replaced by ".ico", or ".ico" appended when the name has none; in
// multi-image mode the file above in the bitmap's folder (the path is cut to it).
std::string SingleIconPath(const std::string& bitmapPath);
std::string FolderOf(const std::string& path);
std::string MultiIconPath(const std::string& folder);

// The transparent colour typed in the three boxes: each number's low 8 bits, as a
// COLORREF (red in the low byte).
std::uint32_t TypedColor(const std::string& red, const std::string& green, const std::string& blue);

// Writes the converted images of a multi-image batch that no file holds yet into
// multi_resource_icon.ico in the folder of the latest converted bitmap (or `outputPath`),
// in batch order, and shows the long error box on `host` when that fails. The job for the
// batch's last bitmap calls it; so does whoever ends a batch in any other way (the last
// bitmap skipped, unreadable or failed, or Cancel), so that no converted image is lost.
// Sets and returns the writer's result; -1, and nothing written, when no image waits.
int WriteUnwrittenImages(ConversionJobMembers& members, CIconBuilder& builder, MessageHost& host,
                         const std::string& outputPath = {});

// Runs the job. `dialogHost` shows the job's own boxes (the 16-bit notice, the write
// errors), owned by the dialog. `outputPath`, when not empty, replaces the icon path
// formed from the bitmap's (the command-line converter's --output). Returns the end code.
int RunConversionJob(const JobControls& controls, ConversionJobMembers& members, CIconBuilder& builder,
                     MessageHost& dialogHost, const std::string& outputPath = {});

}  // namespace orvalen
