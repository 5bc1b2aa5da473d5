// How the engine talks to the user. The bitmap reader and the conversion job show their
// messages through this interface; each front end supplies its own: message boxes in the
// Windows program, standard error in the command-line converter, a recorder in tests.
#pragma once

#include <string>

#include "convert/error_texts.h"

namespace orvalen {

enum class MessageKind {
  Plain,    // OK button only, no icon (the reader's messages)
  Warning,  // warning icon, OK button
  Error,    // error icon, OK button
};

class MessageHost {
 public:
  virtual ~MessageHost() = default;
  // Shows one modal message and returns when the user has closed it. Texts are UTF-8.
  virtual void ShowMessage(const std::string& text, const std::string& caption,
                           MessageKind kind) = 0;
  // Shows one of the engine's messages: by default its text (MessageText). A front end that
  // words the engine's messages itself overrides it.
  virtual void Show(Message message, const std::string& caption, MessageKind kind);
  // Shows the error box of a failed write: by default WriteErrorText in `box`, captioned
  // "错误". A front end that tells the failure otherwise (from IconResult) overrides it.
  virtual void ShowWriteError(IconWriteStatus status, WriteErrorBox box);
};

}  // namespace orvalen
