/*
 * Checks targets against files by identity and remembers the identity of each icon the run writes,
 * so that RefusalOf sees what earlier Write calls produced.
 */
#include "convert/conversion_run.h"

namespace orvalen {

std::optional<Refusal> ConversionRun::RefusalOf(const std::string& target,
                                                std::span<const std::string> pictures) {
  const std::optional<FileIdentity> identity = m_files.IdentityOf(target);
  // No identity means no file stands at the target, so nothing there can be replaced.
  if (!identity) return std::nullopt;
  for (const std::string& picture : pictures) {
    if (m_files.IdentityOf(picture) == identity) return Refusal::TargetIsInput;
  }
  if (m_written.contains(*identity)) return Refusal::TargetTaken;
  return std::nullopt;
}

IconWriteResult ConversionRun::Write(const std::string& target, std::span<const IconBlock> blocks) {
  const IconWriteResult result = WriteIconBlocksWithReason(m_files, target, blocks, &m_syncs);
  if (result.status == IconWriteStatus::Written) {
    // The identity is taken only after a successful write, when the file exists.
    if (const std::optional<FileIdentity> identity = m_files.IdentityOf(target))
      m_written.insert(*identity);
  }
  return result;
}

}  // namespace orvalen
