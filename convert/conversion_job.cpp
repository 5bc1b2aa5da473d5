#include "convert/conversion_job.h"

#include "convert/classic_image.h"
#include "convert/error_texts.h"
#include "convert/texts.h"

namespace orvalen {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

// Where the file name begins: after the path's last separator.
std::size_t FileNameStart(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

// The images that a multi-image icon holds: every converted slot below the count, in order.
IconSet ConvertedImages(const IconSet& set) {
  IconSet result;
  for (std::uint32_t i = 0; i < set.count && i < set.images.size(); ++i) {
    if (set.converted[i]) result.images.push_back(set.images[i]);
  }
  result.count = static_cast<std::uint32_t>(result.images.size());
  result.converted.assign(result.count, true);
  return result;
}

}  // namespace

std::string SingleIconPath(const std::string& bitmapPath) {
  // A dot is one byte that no multi-byte UTF-8 character holds, so cutting at it never
  // splits a character.
  const std::size_t dot = bitmapPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot >= FileNameStart(bitmapPath);
  return bitmapPath.substr(0, hasExtension ? dot : bitmapPath.size()) + ".ico";
}

std::string FolderOf(const std::string& path) {
  const std::size_t last = FileNameStart(path);
  if (last == 0) return {};  // a bare name: the current folder
  const std::size_t folderEnd = last - 1;
  // A root keeps its separator: "/" on POSIX, "C:\" on Windows.
  const bool root = folderEnd == 0 || (folderEnd == 2 && path[1] == ':');
  return path.substr(0, root ? folderEnd + 1 : folderEnd);
}

std::string MultiIconPath(const std::string& folder) {
  if (folder.empty()) return kMultiImageFileName;
  return folder + kSeparator + kMultiImageFileName;
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + kSeparator + name;
}

std::string FileNameStem(const std::string& path) {
  const std::string name = path.substr(FileNameStart(path));
  return name.substr(0, name.rfind('.'));
}

JobResult RunConversionJob(const IconRecipe& recipe, ConversionJobMembers& members,
                           CIconBuilder& builder, MessageHost& host,
                           const std::string& outputPath) {
  IconSet& set = *members.m_iconSet;
  members.m_writeResult.reset();
  const bool multi = members.m_multiResource;
  const std::size_t slot = multi ? static_cast<std::size_t>(members.m_imageIndex) : 0;
  set.count = multi ? static_cast<std::uint32_t>(members.m_imageCount) : 1;
  if (set.images.size() <= slot) set.images.resize(slot + 1);
  set.converted.resize(set.images.size(), false);
  set.converted[slot] = false;
  // A bitmap that cannot be read (the reader has said why) or converted is never turned
  // into a blank icon: nothing is written and the batch stops here.
  if (!MakeClassicImage(builder, members.m_path, recipe, set.images[slot]))
    return JobResult::Stopped;
  set.converted[slot] = true;

  if (!multi) {
    const std::string target = outputPath.empty() ? SingleIconPath(members.m_path) : outputPath;
    ConversionRun ownRun(builder.Files());
    ConversionRun& run = members.m_run != nullptr ? *members.m_run : ownRun;
    if (const std::optional<Refusal> refusal =
            run.RefusalOf(target, std::span(&members.m_path, 1))) {
      host.Show(MessageOf(*refusal), members.m_path, MessageKind::Error);
      return JobResult::Stopped;
    }
    const IconWriteStatus result = run.Write(target, FileBlocksOf(set)).status;
    members.m_writeResult = result;
    if (result == IconWriteStatus::Written) return JobResult::Converted;
    host.ShowWriteError(result, WriteErrorBox::Short);
    return JobResult::Stopped;
  }

  members.m_path = FolderOf(members.m_path);
  members.m_lastConvertedFolder = members.m_path;
  members.m_imagesUnwritten = true;
  if (members.m_isLast) WriteUnwrittenImages(members, builder, host, outputPath);
  return JobResult::Converted;
}

std::optional<IconWriteStatus> WriteUnwrittenImages(ConversionJobMembers& members,
                                                    CIconBuilder& builder, MessageHost& host,
                                                    const std::string& outputPath) {
  if (!members.m_imagesUnwritten) return std::nullopt;
  members.m_imagesUnwritten = false;
  const std::string path =
      outputPath.empty() ? MultiIconPath(members.m_lastConvertedFolder) : outputPath;
  ConversionRun ownRun(builder.Files());
  ConversionRun& run = members.m_run != nullptr ? *members.m_run : ownRun;
  const IconWriteStatus result =
      run.Write(path, FileBlocksOf(ConvertedImages(*members.m_iconSet))).status;
  members.m_writeResult = result;
  if (result != IconWriteStatus::Written) {
    host.ShowWriteError(result, WriteErrorBox::Long);
  }
  return result;
}

}  // namespace orvalen
