/*
 * Asks whether an existing icon may be replaced. The constructor keeps the path and whether Yes to
 * all is offered, OnInitDialog writes the question and hides that button when it is not offered,
 * and Ask runs the dialog modally and turns the id it ended with into a ReplaceAnswer.
 */
#include "win/app/replace_question.h"

#include "win/app/bitmap_rows.h"
#include "win/app/resource.h"
#include "win/app/texts.h"
#include "win/framework/wide_text.h"

namespace orvalen {

CReplaceQuestion::CReplaceQuestion(std::string iconPath, bool offerYesToAll)
    : MappedDialog(IDD_REPLACE, nullptr),
      m_iconPath(std::move(iconPath)),
      m_offerYesToAll(offerYesToAll) {}

std::span<const MessageEntry<CReplaceQuestion>> CReplaceQuestion::GetMessageMap() {
  static const MessageEntry<CReplaceQuestion> map[] = {
      MapCommand(IDYES, &CReplaceQuestion::OnYes),
      MapCommand(IDNO, &CReplaceQuestion::OnNo),
      MapCommand(IDCANCEL, &CReplaceQuestion::OnNo),
      MapCommand(IDC_YES_TO_ALL, &CReplaceQuestion::OnYesToAll),
  };
  return map;
}

ReplaceAnswer CReplaceQuestion::Ask() {
  // Only IDYES and IDC_YES_TO_ALL give a yes; IDNO and any other end answer No.
  switch (DoModal()) {
    case IDYES: return ReplaceAnswer::Yes;
    case IDC_YES_TO_ALL: return ReplaceAnswer::YesToAll;
    default: return ReplaceAnswer::No;
  }
}

bool CReplaceQuestion::OnInitDialog() {
  MappedDialog::OnInitDialog();
  const std::wstring question = Widen(FileNameOf(m_iconPath)) + texts::kReplaceQuestionSuffix;
  SetDlgItemTextW(Hwnd(), IDC_REPLACE_TEXT, question.c_str());
  if (!m_offerYesToAll) {
    ShowWindow(GetDlgItem(Hwnd(), IDC_YES_TO_ALL), SW_HIDE);
  }
  return true;
}

void CReplaceQuestion::OnYes() { EndDialog(IDYES); }
void CReplaceQuestion::OnNo() { EndDialog(IDNO); }
void CReplaceQuestion::OnYesToAll() { EndDialog(IDC_YES_TO_ALL); }

}  // namespace orvalen
