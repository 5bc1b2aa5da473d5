// The common controls the dialogs use (the list view now; up-down and trackbar for the
// options dialog) must be registered before a template that names them is created.
#pragma once

namespace orvalen {

// Registers the common control classes; false when the platform refused.
bool RegisterCommonControls();

}  // namespace orvalen
