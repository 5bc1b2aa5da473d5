// One run of conversions: the pictures of a command line, or a batch of the Windows program.
// The run writes its icons and knows which files they went to by their identity, so that a
// later icon of the run replaces neither an earlier one nor one of its pictures, whatever
// path names them (a link to a file is that file); that check costs the same however many
// icons the run has written.
//
// Each icon's data reaches the disk before its rename, but the renames reach it once per
// folder, when the run finishes (or ends): a power cut before then may leave, in place of
// an icon the run has written, the file that was there before, or no file where there was
// none, each whole, and a temporary file "~xxxx" beside it. Nothing the user had is lost.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>

#include "base/file_system.h"
#include "convert/error_texts.h"
#include "format/icon_block.h"
#include "format/icon_file_writer.h"

namespace orvalen {

class ConversionRun {
 public:
  explicit ConversionRun(FileSystem& files) : m_files(files) {}

  // Why no icon may be written at `target` for a request of `pictures`: it is one of the
  // pictures (TargetIsInput), or an icon this run has written (TargetTaken); nothing when
  // the target is free. A target where no file stands is free.
  std::optional<Refusal> RefusalOf(const std::string& target,
                                   std::span<const std::string> pictures);

  // Writes `blocks` as the icon at `target` and, once it is written, remembers it.
  IconWriteResult Write(const std::string& target, std::span<const IconBlock> blocks);

  // Brings the renames of every icon written so far to the disk; the run's end does too.
  void Finish() { m_syncs.SyncAll(); }

  FileSystem& Files() { return m_files; }

 private:
  FileSystem& m_files;
  std::set<FileIdentity> m_written;
  FolderSyncs m_syncs;
};

}  // namespace orvalen
