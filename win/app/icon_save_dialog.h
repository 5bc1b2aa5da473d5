// The save dialog of an icon: "图标文件 (*.ico)", ".ico" added to a name without it, the
// proposed name filled in. It asks nothing about a file that exists: the batch does.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace orvalen {

// The path chosen, or nothing when the user cancelled.
std::optional<std::string> ChooseIconPath(HWND owner, const std::string& proposed);

}  // namespace orvalen
