// Shows the engine's messages on a stream (standard error), one line group each: the
// caption (the picture's path), then the text, in the run's language. A failed write's
// error box is not shown: the converter says what failed from the conversion's result.
#pragma once

#include <ostream>

#include "cli/language.h"
#include "convert/message_host.h"

namespace orvalen::cli {

class ConsoleHost : public MessageHost {
 public:
  ConsoleHost(Language language, std::ostream& err) : m_language(language), m_err(err) {}

  void ShowMessage(const std::string& text, const std::string& caption, MessageKind) override;
  void Show(Message message, const std::string& caption, MessageKind kind) override;
  void ShowWriteError(IconWriteStatus, WriteErrorBox) override {}

 private:
  Language m_language;
  std::ostream& m_err;
};

}  // namespace orvalen::cli
