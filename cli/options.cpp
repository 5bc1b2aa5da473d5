#include "cli/options.h"

#include <cctype>

namespace orvalen::cli {

const char* const kUsage =
    "usage: orvalen-cli [OPTIONS] BITMAP...\n"
    "Turns Windows bitmaps (.bmp) into Windows icons (.ico).\n"
    "\n"
    "  -s, --size 16|32|48           icon size (default: proposed from the bitmap's size)\n"
    "  -d, --depth 4|8|16|24         colour bits (default 8)\n"
    "      --stretch | --no-stretch  (default: as proposed)\n"
    "  -t, --transparent auto|none|R,G,B   (default auto; R,G,B are decimal, each cut to\n"
    "                                its low 8 bits as the dialog's colour boxes are)\n"
    "      --no-transparent          the same as --transparent none\n"
    "  -m, --multi                   all bitmaps become the images of one icon, written to\n"
    "                                multi_resource_icon.ico in the last converted one's folder\n"
    "  -o, --output FILE             the icon's path (one bitmap, or with --multi)\n"
    "  -q, --quiet                   no line per file\n"
    "  -h, --help    -V, --version\n"
    "\n"
    "Without --size, a 16x16 bitmap gives a 16x16 icon, a 32x32 one a 32x32 icon, and any\n"
    "other a 48x48 icon, stretched. Exit status: 0 when every bitmap was converted, 1 when\n"
    "any failed (the others are still converted), 2 for a usage error.\n";

namespace {

bool ParseChoice(const std::string& text, std::initializer_list<int> choices, int& value) {
  for (int choice : choices) {
    if (text == std::to_string(choice)) {
      value = choice;
      return true;
    }
  }
  return false;
}

std::string ParseTransparency(const std::string& text, Options& o) {
  if (text == "auto") {
    o.transparency = Transparency::Auto;
    return {};
  }
  if (text == "none") {
    o.transparency = Transparency::None;
    return {};
  }
  // R,G,B: three decimal numbers, blanks allowed around each.
  const std::string error = "--transparent takes auto, none or R,G,B, not '" + text + "'";
  std::string parts[3];
  std::size_t part = 0;
  bool closed = false;  // a blank ended the current number
  for (char c : text) {
    if (c == ',' && part < 2) {
      ++part;
      closed = false;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && !closed) {
      parts[part] += c;
    } else if (c == ' ') {
      closed = !parts[part].empty();
    } else {
      return error;
    }
  }
  if (part != 2 || parts[0].empty() || parts[1].empty() || parts[2].empty()) return error;
  o.transparency = Transparency::Color;
  o.red = parts[0];
  o.green = parts[1];
  o.blue = parts[2];
  return {};
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool onlyBitmaps = false;
  for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    if (onlyBitmaps || a.empty() || a[0] != '-' || a == "-") {
      o.bitmaps.push_back(a);
      continue;
    }
    // Options that take a value accept it as the next argument or after '='.
    std::string name = a, value;
    bool hasValue = false;
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    const auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        r.error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    int number = 0;
    if (name == "--") {
      onlyBitmaps = true;
    } else if (name == "-s" || name == "--size") {
      if (takeValue() && !ParseChoice(value, {16, 32, 48}, number)) r.error = "--size takes 16, 32 or 48";
      o.size = number;
    } else if (name == "-d" || name == "--depth") {
      if (takeValue() && !ParseChoice(value, {4, 8, 16, 24}, o.depth)) r.error = "--depth takes 4, 8, 16 or 24";
    } else if (name == "--stretch" || name == "--no-stretch") {
      o.stretch = name == "--stretch";
    } else if (name == "-t" || name == "--transparent") {
      if (takeValue()) r.error = ParseTransparency(value, o);
    } else if (name == "--no-transparent") {
      o.transparency = Transparency::None;
    } else if (name == "-m" || name == "--multi") {
      o.multi = true;
    } else if (name == "-o" || name == "--output") {
      if (takeValue()) o.output = value;
      if (o.output.empty() && r.error.empty()) r.error = "--output needs a file name";
    } else if (name == "-q" || name == "--quiet") {
      o.quiet = true;
    } else if (name == "-h" || name == "--help") {
      o.help = true;
    } else if (name == "-V" || name == "--version") {
      o.version = true;
    } else {
      r.error = "unknown option '" + a + "'";
    }
    if (hasValue && r.error.empty() &&
        (name == "--stretch" || name == "--no-stretch" || name == "--no-transparent" || name == "--multi" ||
         name == "--quiet" || name == "--help" || name == "--version")) {
      r.error = name + " takes no value";
    }
  }
  if (r.error.empty() && !o.help && !o.version) {
    if (o.bitmaps.empty()) r.error = "no bitmap given";
    else if (!o.output.empty() && !o.multi && o.bitmaps.size() > 1) r.error = "--output names one icon: give one bitmap, or --multi";
  }
  return r;
}

}  // namespace orvalen::cli
