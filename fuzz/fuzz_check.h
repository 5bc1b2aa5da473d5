// What the fuzz targets share: a message host that stays quiet, and a check that stops
// the run with a message when the engine breaks a promise (libFuzzer keeps the input).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/message_host.h"

namespace orvalen::fuzz {

class QuietHost : public MessageHost {
 public:
  void ShowMessage(const std::string& text, const std::string&, MessageKind) override {
    ++shown;
    lastText = text;
  }
  int shown = 0;
  std::string lastText;
};

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace orvalen::fuzz
