// orvalen-cli's arguments on Windows: read again in UTF-16 from the process's command line,
// since the narrow arguments of main are in the system's code page and lose any character
// outside it. The console is switched to UTF-8 for the Chinese messages.
#include "cli/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen::cli {

std::vector<std::string> Utf8Arguments(int, char**) {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  const LocalMemory<wchar_t*> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(Narrow(wide.Get()[i]));
  return args;
}

}  // namespace orvalen::cli
