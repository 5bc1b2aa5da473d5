/*
 * Registers the control classes that the dialog templates name, all in one call.
 */
#include "win/framework/common_controls.h"

#include <windows.h>
#include <commctrl.h>

namespace orvalen {

bool RegisterCommonControls() {
  INITCOMMONCONTROLSEX controls{};
  // The system reads the structure's size from dwSize.
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                   ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES;
  return InitCommonControlsEx(&controls) != FALSE;
}

}  // namespace orvalen
