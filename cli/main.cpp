// orvalen-cli: converts bitmaps to icons from the command line, with the same conversion
// and the same messages as the Windows program, in English or, under a zh locale (or, on
// Windows without one, a Chinese user interface), Chinese.
#include <iostream>
#include <new>

#include "cli/command_line.h"
#include "cli/console_host.h"
#include "cli/converter.h"
#include "cli/engine_wording.h"
#include "cli/extract_icons.h"
#include "cli/list_icons.h"
#include "cli/options.h"
#include "cli/system_language.h"
#include "orvalen_version.h"

namespace {

// The whole run: the options, then --help, --version, --list, --extract or the conversions, every
// line in the language of the environment.
int Run(int argc, char** argv, orvalen::cli::Language language) {
  using orvalen::cli::Say;
  const auto parsed = orvalen::cli::ParseOptions(orvalen::cli::Utf8Arguments(argc, argv), language);
  if (!parsed.error.empty()) {
    std::cerr << "orvalen-cli: " << parsed.error << '\n'
              << Say(language, "Try 'orvalen-cli --help'.", "请试试 'orvalen-cli --help'。")
              << '\n';
    return 2;
  }
  if (parsed.options.help) {
    std::cout << orvalen::cli::Usage(language);
    return 0;
  }
  if (parsed.options.version) {
    std::cout << "orvalen-cli " ORVALEN_VERSION "\n";
    return 0;
  }
  const orvalen::cli::Options& options = parsed.options;
  if (options.list)
    return orvalen::cli::ListIcons(options.bitmaps, std::cout, std::cerr,
                                   orvalen::DefaultFileSystem(), language);
  if (options.extract)
    return orvalen::cli::ExtractIcons(options.bitmaps, options.output, options.force, std::cout,
                                      std::cerr, orvalen::DefaultFileSystem(), language);
  orvalen::cli::ConsoleHost host(language, std::cerr);
  return orvalen::cli::ConvertAll(options, host, std::cout, orvalen::DefaultFileSystem(), language);
}

}  // namespace

// Running out of memory ends the run with a line and status 1, never an abort. The
// conversions catch it for each file, so this is only reached from outside them.
int main(int argc, char** argv) {
  const orvalen::cli::Language language =
      orvalen::cli::LanguageOfEnvironment(orvalen::cli::SystemLanguage());
  try {
    return Run(argc, argv, language);
  } catch (const std::bad_alloc&) {
    std::cerr << "orvalen-cli: " << orvalen::cli::Wording(orvalen::Message::OutOfMemory, language)
              << '\n';
    return 1;
  }
}
