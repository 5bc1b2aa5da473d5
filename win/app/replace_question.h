// The question asked before an icon that exists already is replaced: "NAME 已存在。要替换它吗?"
// with Yes and No and, when more pictures follow in the batch, Yes to all. Escape and the
// close box answer No.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "win/framework/dialog.h"

namespace orvalen {

enum class ReplaceAnswer { Yes, No, YesToAll };

class CReplaceQuestion : public MappedDialog<CReplaceQuestion> {
 public:
  // `iconPath`: the icon that exists; its file name is shown.
  CReplaceQuestion(std::string iconPath, bool offerYesToAll);
  ~CReplaceQuestion() override = default;

  static std::span<const MessageEntry<CReplaceQuestion>> GetMessageMap();

  // Shows the question, owned by the main window, and gives the answer.
  ReplaceAnswer Ask();

 protected:
  bool OnInitDialog() override;

 private:
  void OnYes();
  void OnNo();
  void OnYesToAll();

  std::string m_iconPath;
  bool m_offerYesToAll;
};

}  // namespace orvalen
