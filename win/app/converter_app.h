// The application: starts into the main dialog and ends when it ends.
#pragma once

#include <span>

#include "win/framework/application.h"
#include "win/framework/message_map.h"

namespace orvalen {

class CConverterApp : public Application {
 public:
  ~CConverterApp() override = default;

  // Commands no dialog handled: the help command goes to the standard help handler.
  static std::span<const MessageEntry<CConverterApp>> GetMessageMap();
  bool RouteCommand(UINT id) override;
  // Opens the help document, owned by the main window.
  void OnHelp() override;

  // Shows the main dialog modally, listing the files of the command line; returns false,
  // so the program ends with it.
  bool InitInstance() override;
};

}  // namespace orvalen
