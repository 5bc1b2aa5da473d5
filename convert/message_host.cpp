/*
 * Default wording for the engine's messages and write errors: each turns its value into text and
 * hands it to ShowMessage.
 */
#include "convert/message_host.h"

#include "convert/texts.h"

namespace orvalen {

void MessageHost::Show(Message message, const std::string& caption, MessageKind kind) {
  ShowMessage(MessageText(message), caption, kind);
}

void MessageHost::ShowWriteError(IconWriteStatus status, WriteErrorBox box) {
  ShowMessage(WriteErrorText(status, box), texts::kErrorCaption, MessageKind::Error);
}

}  // namespace orvalen
