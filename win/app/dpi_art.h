// The program's pictures at a window's DPI: at 96 DPI the bitmap resource as it is; at
// any other DPI the same artwork resampled by the engine's Lanczos filter to the size the
// window's dialog units give it, so it is drawn sharp instead of stretched by the system.
#pragma once

#include <windows.h>

#include "win/framework/scoped_handles.h"

namespace orvalen {

// The bitmap resource `id` of `module` for a window at `dpi`: a new bitmap the caller
// owns, or null when the resource cannot be loaded.
HBITMAP LoadArtAtDpi(HMODULE module, int id, UINT dpi);

// Shows the program's bitmap `id` at `dpi` in the picture control `control` (SS_BITMAP),
// which its template made at 96 DPI. `shown` owns the picture while the control shows it.
void ShowArtAtDpi(HWND control, int id, UINT dpi, GdiObject& shown);

// The dialog's first picture control (SS_BITMAP); null when it has none.
HWND FindPictureControl(HWND dialog);

}  // namespace orvalen
