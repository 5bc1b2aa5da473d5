#include "cli/converter.h"

#include "convert/conversion_job.h"
#include "convert/icon_options.h"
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

// The bitmap's options: what the command line says, the proposal for the rest.
IconOptions OptionsFor(const Options& options, const Proposal& proposal) {
  IconOptions result;
  result.size = static_cast<std::uint32_t>(options.size.value_or(proposal.size));
  result.bits = static_cast<std::uint32_t>(options.depth);
  result.fit = options.stretch.value_or(proposal.stretch) ? Fit::Stretch : Fit::Crop;
  switch (options.transparency) {
    case Transparency::None: result.transparency = orvalen::Transparency::Opaque(); break;
    case Transparency::Auto: result.transparency = orvalen::Transparency::FromCorner(); break;
    case Transparency::Color:
      result.transparency = orvalen::Transparency::OfColor(TransparentColorOf(options));
      break;
  }
  return result;
}

std::string Describe(const IconOptions& options) {
  const std::string size = std::to_string(options.size);
  return size + "x" + size + ", " + std::to_string(options.bits) + " bits" +
         (options.fit == Fit::Stretch ? ", stretched" : "");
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
    const IconOptions iconOptions = OptionsFor(options, readable[i].proposal);
    members.m_path = readable[i].path;
    members.m_imageIndex = options.multi ? static_cast<int>(i) : 0;
    members.m_isLast = i + 1 == readable.size();
    const std::string target = !options.output.empty() ? options.output
                               : options.multi         ? MultiIconPath(FolderOf(readable[i].path))
                                                       : SingleIconPath(readable[i].path);
    // The options dialog's notice for 16 bits, said before each bitmap's conversion.
    if (iconOptions.bits == 16) {
      host.ShowMessage(texts::kSixteenBitWarning, texts::kWarningCaption, MessageKind::Warning);
    }
    if (RunConversionJob(iconOptions, members, builder, host, options.output) !=
        JobResult::Converted) {
      host.ShowMessage(texts::kConversionFailed, readable[i].path, MessageKind::Error);
      status = 1;
      continue;
    }
    ++images;
    if (!options.quiet) {
      out << readable[i].path
          << (options.multi ? " -> image " + std::to_string(images) + " of " : " -> ") << target
          << " (" << Describe(iconOptions) << ")\n";
    }
  }
  if (options.multi) {
    // The last job has written the icon; when it failed, the images converted before it
    // are written now, by the rule the Windows program's batch follows.
    WriteUnwrittenImages(members, builder, host, options.output);
    if (members.m_writeResult == IconWriteStatus::Written) {
      const std::string target =
          !options.output.empty() ? options.output : MultiIconPath(members.m_lastConvertedFolder);
      if (!options.quiet) out << "wrote " << target << " with " << images << " image(s)\n";
    } else if (members.m_writeResult) {  // none: no image was converted
      status = 1;
    }
  }
  return status;
}

}  // namespace orvalen::cli
