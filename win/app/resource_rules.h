// The rules that the ids of resource.h keep, checked as the program compiles. resource.h
// itself holds nothing but #define lines, because the resource compiler reads it too.
#pragma once

#include <windows.h>

#include "dialog_model/modern_rules.h"
#include "dialog_model/options_rules.h"
#include "win/app/resource.h"
#include "win/framework/application.h"

namespace orvalen::resource_rules {

// The system keeps the low four bits of a system command for itself, and its own commands
// (SC_) start at 0xF000: an entry we add to the system menu has those bits clear and stays
// below.
constexpr bool IsOwnSystemCommand(unsigned id) { return (id & 0xFFF0) == id && id < 0xF000; }
static_assert(IsOwnSystemCommand(IDM_SYS_ABOUT));
static_assert(IsOwnSystemCommand(IDM_SYS_TOPMOST));

// The options dialog ends with the id of the button that ended it, so the conversion job's
// end codes are those ids.
static_assert(kEndConverted == IDC_CONVERT);
static_assert(kEndSkipped == IDC_SKIP);
static_assert(kEndCancelled == IDCANCEL);

// The modern dialog's size check boxes are a range, one id for each size it offers.
static_assert(static_cast<std::size_t>(IDC_MODERN_SIZE_256 - IDC_MODERN_SIZE_16 + 1) ==
              kModernSizes.size());

// F1 sends the framework's help command; the Help menu's item carries the same id.
static_assert(ID_HELP == kHelpCommand);

}  // namespace orvalen::resource_rules
