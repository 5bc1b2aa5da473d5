// A message host for tests: remembers every message instead of showing it.
#pragma once

#include <string>
#include <vector>

#include "convert/message_host.h"

namespace orvalen::test {

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageKind kind;
  bool operator==(const ShownMessage&) const = default;
};

class RecordingHost : public MessageHost {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) override {
    messages.push_back({text, caption, kind});
  }
  std::vector<ShownMessage> messages;
};

}  // namespace orvalen::test
