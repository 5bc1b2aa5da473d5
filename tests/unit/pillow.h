// Finds the Python that has Pillow, which makes and judges pictures in the tests. The
// first python3 on PATH may be another interpreter than the system's, where Debian's
// python3-pil installs.
#pragma once

#include <string>

#include "tests/support/external_tools.h"

namespace orvalen::test {

// The interpreter's command, or "" when no python3 here has Pillow.
inline std::string PythonWithPillow() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (CommandOutput(std::string(python) + " -c 'import PIL; print(1)' 2>/dev/null") == "1\n")
      return python;
  }
  return "";
}

}  // namespace orvalen::test
