// The About box: product name, version and credits, a button that closes it and one that
// opens the help document. Escape opens the help document too and leaves the box open:
// the "阅读(&R)" button carries the Cancel id.
#pragma once

#include <span>

#include "win/framework/dialog.h"
#include "win/framework/scoped_handles.h"

namespace orvalen {

class CAboutDialog : public MappedDialog<CAboutDialog> {
 public:
  explicit CAboutDialog(Dialog* parent);
  ~CAboutDialog() override = default;

  static std::span<const MessageEntry<CAboutDialog>> GetMessageMap();

 protected:
  bool OnInitDialog() override;

 private:
  void OnAboutClose();
  void OpenReadme();

  GdiObject m_banner;  // the banner at a DPI other than 96
};

}  // namespace orvalen
