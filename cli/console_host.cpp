#include "cli/console_host.h"

#include "cli/engine_wording.h"

namespace orvalen::cli {

void ConsoleHost::ShowMessage(const std::string& text, const std::string& caption, MessageKind) {
  m_err << caption << ": " << text << '\n';
}

void ConsoleHost::Show(Message message, const std::string& caption, MessageKind kind) {
  // The 16-bit notice's caption is the engine's word for "warning".
  const bool notice = message == Message::SixteenBits && m_language == Language::English;
  ShowMessage(Wording(message, m_language), notice ? "warning" : caption, kind);
}

}  // namespace orvalen::cli
