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

// `arguments` as the shell reads them. ORVALEN_CLI names the program under test.
inline CliOutcome RunCli(const std::string& arguments, const std::string& folder) {
  CliOutcome o;
  const std::string command = "cd '" + folder + "' && '" ORVALEN_CLI "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) o.out += buffer;
  const int raw = pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return o;
}

}  // namespace orvalen::test
