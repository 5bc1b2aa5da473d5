// The engine's messages as real message boxes. The bitmap reader's boxes have no owner;
// the conversion job's belong to the options dialog that runs it.
#pragma once

#include <windows.h>

#include "convert/message_host.h"

namespace orvalen {

class MessageBoxHost : public MessageHost {
 public:
  explicit MessageBoxHost(HWND owner = nullptr) : m_owner(owner) {}

  // A modal box with an OK button, the kind's icon, and the texts as given.
  void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) override;

 private:
  HWND m_owner;
};

}  // namespace orvalen
