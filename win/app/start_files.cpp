/*
 * Builds the program's starting file list. CommandLineToArgvW splits the line, each argument after
 * the first is made a full path, and only paths naming an existing entry that is not a folder are
 * kept, in the given order.
 */
#include "win/app/start_files.h"

#include <windows.h>
#include <shellapi.h>

#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

// `name` as a full path, or empty when it has none.
std::wstring FullPathOf(const wchar_t* name) {
  const DWORD needed = GetFullPathNameW(name, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name, needed, full.data(), nullptr);
  // The second call returns the length without the null, so a value at or above `needed` means the
  // name resolved longer than first measured.
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::vector<std::string> FilesOnCommandLine(const wchar_t* commandLine) {
  int count = 0;
  const LocalMemory<wchar_t*> arguments(CommandLineToArgvW(commandLine, &count));
  std::vector<std::string> files;
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring full = FullPathOf(arguments.Get()[i]);
    if (!full.empty() && IsFile(full)) files.push_back(Narrow(full));
  }
  return files;
}

}  // namespace orvalen
