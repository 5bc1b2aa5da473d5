/*
 * Shows each engine message as a modal OK box owned by the window given at construction, with an
 * icon chosen by the message's kind.
 */
#include "win/app/message_box_host.h"

#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// Plain gives no icon flag, so its box shows MB_OK alone.
UINT IconFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return MB_ICONWARNING;
    case MessageKind::Error: return MB_ICONERROR;
    case MessageKind::Plain: break;
  }
  return 0;
}

}  // namespace

void MessageBoxHost::ShowMessage(const std::string& text, const std::string& caption,
                                 MessageKind kind) {
  MessageBoxW(m_owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | IconFor(kind));
}

}  // namespace orvalen
