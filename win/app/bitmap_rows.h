// The rows of the bitmap list: column 0 holds a file's name, column 1 its folder. Paths
// are UTF-8 here; the list holds them as UTF-16.
#pragma once

#include <string>

#include "win/framework/list_control.h"

namespace orvalen {

inline constexpr int kNameColumn = 0;
inline constexpr int kFolderColumn = 1;

// The part of `path` after its last backslash (or slash): the whole path when it has none.
std::string FileNameOf(const std::string& path);

// Whether the name of `path` ends with ".ico" or ".cur" in any letter case: a row that the
// extract command offers to take apart (what the file holds decides whether it can be).
bool NamesIconFile(const std::string& path);

// A row's full path: the folder less one trailing backslash, a backslash, the name. A file
// in a drive's root, whose folder is "C:\", so comes back as "C:\name".
std::string JoinRowPath(const std::string& folder, const std::string& name);

// The full path of `row`.
std::string RowPath(const ListControl& list, int row);

// True when a row's full path is `path`, byte for byte (letter case counts).
bool ListHoldsPath(const ListControl& list, const std::string& path);

// Appends a row for `path`: its name in column 0, with small image `image` when that is 0
// or more (none otherwise), and its folder in column 1; the folder of a file in a drive's
// root keeps its backslash.
void AppendPathRow(const ListControl& list, const std::string& path, int image);

}  // namespace orvalen
