// The About box: product name, version and credits, a button that closes it and one that
// opens the help document. Escape opens the help document too and leaves the box open:
// the "阅读(&R)" button carries the Cancel id.
#pragma once

#include <span>

#include "win/framework/dialog.h"

namespace orvalen {

class CAboutDialog : public MappedDialog<CAboutDialog> {
 public:
  explicit CAboutDialog(Dialog* parent);
  ~CAboutDialog() override = default;

  static std::span<const MessageEntry<CAboutDialog>> GetMessageMap();

 private:
  void OnAboutClose();
  void OpenReadme();
};

}  // namespace orvalen
