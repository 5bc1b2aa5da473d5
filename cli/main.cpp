// orvalen-cli: converts bitmaps to icons from the command line, with the same conversion
// job and the same texts as the Windows program.
#include <iostream>

#include "cli/command_line.h"
#include "cli/converter.h"
#include "cli/list_icons.h"
#include "cli/options.h"
#include "orvalen_version.h"

namespace {

// Shows the engine's messages on standard error, one per line group: caption, then text.
class StderrHost : public orvalen::MessageHost {
 public:
  void ShowMessage(const std::string& text, const std::string& caption,
                   orvalen::MessageKind) override {
    std::cerr << caption << ": " << text << '\n';
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = orvalen::cli::ParseOptions(orvalen::cli::Utf8Arguments(argc, argv));
  if (!parsed.error.empty()) {
    std::cerr << "orvalen-cli: " << parsed.error << "\nTry 'orvalen-cli --help'.\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << orvalen::cli::kUsage;
    return 0;
  }
  if (parsed.options.version) {
    std::cout << "orvalen-cli " ORVALEN_VERSION "\n";
    return 0;
  }
  const orvalen::cli::Options& options = parsed.options;
  if (options.list) return orvalen::cli::ListIcons(options.bitmaps, std::cout, std::cerr);
  StderrHost host;
  return orvalen::cli::ConvertAll(options, host, std::cout);
}
