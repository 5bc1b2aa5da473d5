#include "cli/converter.h"

#include "convert/conversion_job.h"
#include "convert/texts.h"

namespace orvalen::cli {
namespace {

struct Proposal {
  int size = 48;
  bool stretch = true;
};

// What the options dialog proposes for a bitmap of this size.
Proposal ProposeFor(const BitmapInfoHeader& header) {
  if (header.biWidth == 16 && header.biHeight == 16) return {16, false};
  if (header.biWidth == 32 && header.biHeight == 32) return {32, false};
  return {48, true};
}

JobControls ControlsFor(const Options& options, const Proposal& proposal) {
  JobControls c;
  const int size = options.size.value_or(proposal.size);
  c.size16 = size == 16;
  c.size32 = size == 32;
  c.size48 = size == 48;
  c.stretch = options.stretch.value_or(proposal.stretch);
  for (int position = 0; position < static_cast<int>(std::size(kDepthBits)); ++position) {
    if (kDepthBits[position] == options.depth) c.depthPosition = position;
  }
  c.transparent = options.transparency != Transparency::None;
  c.autoMask = options.transparency == Transparency::Auto;
  c.redText = options.red;
  c.greenText = options.green;
  c.blueText = options.blue;
  return c;
}

std::string Describe(const JobControls& c, int depth) {
  const std::string size = c.size48 ? "48" : c.size32 ? "32" : "16";
  return size + "x" + size + ", " + std::to_string(depth) + " bits" + (c.stretch ? ", stretched" : "");
}

struct Readable {
  std::string path;
  Proposal proposal;
};

}  // namespace

int ConvertAll(const Options& options, MessageHost& host, std::ostream& out, FileSystem& files) {
  CIconBuilder builder(host, files);
  int status = 0;

  // Check each bitmap first, as the options dialog does when it opens; one that cannot be
  // read has had its message and is left out, like a row whose dialog cannot open. The
  // check makes every test of the reader but leaves the pixels to the conversion, which
  // reads them once.
  std::vector<Readable> readable;
  for (const std::string& path : options.bitmaps) {
    if (const auto header = builder.CheckBitmapFile(path)) {
      readable.push_back({path, ProposeFor(*header)});
    } else {
      status = 1;
    }
  }

  IconSet set;
  ConversionJobMembers members;
  members.m_iconSet = &set;
  members.m_multiResource = options.multi;
  members.m_imageCount = static_cast<int>(readable.size());
  int images = 0;
  for (std::size_t i = 0; i < readable.size(); ++i) {
    const JobControls controls = ControlsFor(options, readable[i].proposal);
    members.m_path = readable[i].path;
    members.m_imageIndex = options.multi ? static_cast<int>(i) : 0;
    members.m_isLast = i + 1 == readable.size();
    const std::string target = !options.output.empty() ? options.output
                               : options.multi         ? MultiIconPath(FolderOf(readable[i].path))
                                                       : SingleIconPath(readable[i].path);
    if (RunConversionJob(controls, members, builder, host, options.output) != kEndConverted) {
      host.ShowMessage(texts::kConversionFailed, readable[i].path, MessageKind::Error);
      status = 1;
      continue;
    }
    ++images;
    if (!options.quiet) {
      out << readable[i].path << (options.multi ? " -> image " + std::to_string(images) + " of " : " -> ")
          << target << " (" << Describe(controls, options.depth) << ")\n";
    }
  }
  if (options.multi) {
    // The last job has written the icon; when it failed, the images converted before it
    // are written now, by the rule the Windows program's batch follows.
    WriteUnwrittenImages(members, builder, host, options.output);
    if (members.m_writeResult == kWriteSucceeded) {
      const std::string target =
          !options.output.empty() ? options.output : MultiIconPath(members.m_lastConvertedFolder);
      if (!options.quiet) out << "wrote " << target << " with " << images << " image(s)\n";
    } else if (members.m_writeResult != -1) {  // -1: no image was converted
      status = 1;
    }
  }
  return status;
}

}  // namespace orvalen::cli
