// Runs orvalen-cli as a process in a folder: its exit status and all it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace orvalen::test {

struct CliOutcome {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// The locale settings of a run in each of the program's languages.
inline constexpr const char* kEnglishRun = "LC_ALL=C LC_MESSAGES= LANG=";
inline constexpr const char* kChineseRun = "LC_ALL=zh_CN.UTF-8";

// `arguments` as the shell reads them, with the environment's `locale` settings.
// ORVALEN_CLI names the program under test.
inline CliOutcome RunCli(const std::string& arguments, const std::string& folder,
                         const std::string& locale = kEnglishRun) {
  CliOutcome o;
  const std::string command =
      "cd '" + folder + "' && env " + locale + " '" ORVALEN_CLI "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) o.out += buffer;
  const int raw = pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return o;
}

}  // namespace orvalen::test
