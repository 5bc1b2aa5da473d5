/*
 * Converts between the list's UTF-16 name and folder columns and UTF-8 full paths, and tests a
 * path's file name.
 */
#include "win/app/bitmap_rows.h"

#include "convert/conversion_job.h"
#include "win/framework/wide_text.h"

namespace orvalen {

std::string FileNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool NamesIconFile(const std::string& path) {
  std::string name = FileNameOf(path);
  // Only ASCII letters are lowered; the bytes of other UTF-8 characters stay as they are, and the
  // two extensions need nothing more.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name.ends_with(".ico") || name.ends_with(".cur");
}

std::string JoinRowPath(const std::string& folder, const std::string& name) {
  // Folder "C:\" with name "a.ico" gives "C:\a.ico", and folder "C:\x" gives "C:\x\a.ico". An
  // empty folder gives "\a.ico", and an empty folder with an empty name gives "\".
  const bool trailing = !folder.empty() && folder.back() == '\\';
  return folder.substr(0, trailing ? folder.size() - 1 : folder.size()) + "\\" + name;
}

std::string RowPath(const ListControl& list, int row) {
  return JoinRowPath(Narrow(list.ItemText(row, kFolderColumn)),
                     Narrow(list.ItemText(row, kNameColumn)));
}

bool ListHoldsPath(const ListControl& list, const std::string& path) {
  for (int row = 0; row < list.ItemCount(); ++row) {
    if (RowPath(list, row) == path) {
      return true;
    }
  }
  return false;
}

void AppendPathRow(const ListControl& list, const std::string& path, int image) {
  const int row = list.AppendRow(Widen(FileNameOf(path)), image);
  // A negative row means the append failed, and then no folder text is set.
  if (row >= 0) {
    list.SetItemText(row, kFolderColumn, Widen(FolderOf(path)));
  }
}

}  // namespace orvalen
