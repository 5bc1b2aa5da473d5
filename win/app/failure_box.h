// The modern road's account of a failure: one box with an error icon that names the file and
// says the cause in the engine's Chinese words, the same words orvalen-cli prints for that
// file ("logo.ico: 无法写入: 权限不够; 未做任何改动", "logo.png: 读取文件错误"). The engine's
// messages are gathered while it works, so that a failure gives one box, never the classic
// road's write-error box followed by "转换操作时发生错误!".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "convert/icon_conversion.h"
#include "convert/message_host.h"

namespace orvalen {

// The file a failure concerns and its cause.
struct Failure {
  std::string path;
  std::string cause;
};

// Keeps the first failure the engine reports and shows nothing of it, so that it may work
// on any thread.
class FailureCollector : public MessageHost {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) override;
  // The result says why a write failed (FailureOf).
  void ShowWriteError(IconWriteStatus, WriteErrorBox) override {}

  const std::optional<Failure>& First() const { return m_first; }

 private:
  std::optional<Failure> m_first;
};

// Why `result` failed: its write (the icon's path and why it was not written), else the
// first failure `collected`, else that the conversion failed; nothing when it succeeded.
std::optional<Failure> FailureOf(const IconResult& result, const FailureCollector& collected);

// The one box of `failure`, captioned with the name of `picture`, owned by `owner`.
void ShowFailureBox(HWND owner, const std::string& picture, const Failure& failure);

}  // namespace orvalen
