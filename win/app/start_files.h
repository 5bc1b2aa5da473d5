// The files named on orvalen.exe's command line: what Explorer's verb on a picture and its
// "Send to" menu hand the program, which starts with them in its list.
#pragma once

#include <string>
#include <vector>

namespace orvalen {

// The files that `commandLine` (the whole line, the program's own name first, as
// GetCommandLineW gives it) names after the program, each as its full path, in the order
// given. A relative name is taken from the current folder; a name of a folder or of
// nothing is left out.
std::vector<std::string> FilesOnCommandLine(const wchar_t* commandLine);

}  // namespace orvalen
