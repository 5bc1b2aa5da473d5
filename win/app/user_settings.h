// What the program remembers for each user between runs, under
// HKEY_CURRENT_USER\Software\Orvalen (nothing is written beside the program): the modern
// dialog's recipe, its preview's ground and zoom, and the add-images dialog's folder and
// filter. A value that is missing or out of range reads as the default of a new profile.
#pragma once

#include <windows.h>

#include <string>

#include "dialog_model/modern_rules.h"
#include "dialog_model/preview_canvas.h"

namespace orvalen {

struct UserSettings {
  ModernControls modern;
  PreviewView preview;
  DWORD addImagesFilter = 1;     // 1 for the first entry; stored by the entry's name
  std::wstring addImagesFolder;  // empty: where the system opens it
};

// The settings stored for this user; for a new profile the defaults, with the add-images
// dialog opening on its "all pictures" entry.
UserSettings LoadUserSettings();

// Stores `settings` for this user; a failure is silent (the next start has the defaults).
void SaveUserSettings(const UserSettings& settings);

}  // namespace orvalen
