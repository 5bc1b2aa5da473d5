#include "cli/options.h"

#include <algorithm>
#include <cctype>

#include "base/decimal_text.h"

namespace orvalen::cli {

const char* const kUsage =
    "usage: orvalen-cli [OPTIONS] PICTURE...\n"
    "       orvalen-cli --list ICON...\n"
    "Turns Windows bitmaps (.bmp) and PNG pictures into Windows icons (.ico).\n"
    "\n"
    "  -s, --size LIST               one or more of 16 20 24 32 40 48 64 72 96 128 256,\n"
    "                                comma-separated; each becomes one image, in this order\n"
    "                                (default: proposed from the picture's size)\n"
    "  -d, --depth 4|8|16|24|32      colour bits (default 8 for a classic icon, 32 for a\n"
    "                                modern one); 32 = blue, green, red and 8-bit alpha\n"
    "      --fit pad|stretch|crop    scale the picture to fit and make the border\n"
    "                                transparent, stretch it onto the square, or copy its\n"
    "                                top-left part (default: pad for a modern icon; a\n"
    "                                classic icon copies a 16x16 or 32x32 bitmap and\n"
    "                                stretches any other)\n"
    "      --stretch | --no-stretch  the same as --fit stretch and --fit crop\n"
    "      --filter auto|nearest|box|lanczos   how a picture is resized (default auto:\n"
    "                                Lanczos to shrink, the nearest pixel to enlarge by a\n"
    "                                whole factor, a copy at the picture's own size)\n"
    "      --png-from SIZE|never     32-bit images of SIZE pixels and more are stored as PNG\n"
    "                                (default 256)\n"
    "      --preset windows|favicon|classic\n"
    "                                windows = -s 256,64,48,40,32,24,20,16 -d 32 --fit pad;\n"
    "                                favicon = -s 48,32,16 -d 32 --fit pad; classic = the\n"
    "                                defaults. Options after a preset override it\n"
    "  -t, --transparent auto|none|R,G,B   (default auto; R,G,B are decimal, each cut to\n"
    "                                its low 8 bits as the dialog's colour boxes are;\n"
    "                                0,0,0 is black)\n"
    "      --no-transparent          the same as --transparent none\n"
    "  -m, --multi                   all pictures become the images of one icon, written to\n"
    "                                multi_resource_icon.ico in the last converted one's folder\n"
    "  -o, --output FILE             the icon's path (one picture, or with --multi)\n"
    "      --list ICON...            print each image of each icon (index, size, bits, BMP or\n"
    "                                PNG, bytes) and check its structure\n"
    "  -q, --quiet                   no line per file\n"
    "  -h, --help    -V, --version\n"
    "\n"
    "A bitmap makes a classic icon: without --size, a 16x16 bitmap gives a 16x16 icon, a\n"
    "32x32 one a 32x32 icon, and any other a 48x48 icon, stretched; -t auto makes the colour\n"
    "of its top-left pixel transparent. A PNG picture, or a bitmap with several sizes, a\n"
    "size other than 16, 32 and 48, 32 bits, --fit pad or --filter box or lanczos, makes a\n"
    "modern icon: without --size, one image of the picture's larger side (at most 256).\n"
    "There -t auto keeps the picture's alpha when it has any; an opaque picture whose four\n"
    "corners share a colour loses that colour where it touches the border; any other stays\n"
    "opaque. -t R,G,B makes every pixel of that colour transparent. With --multi each size\n"
    "comes from the best picture: the one of that size, else the smallest larger one, else\n"
    "the largest; without --size each picture gives its own size, and a second picture of\n"
    "one size is refused. With -d 4, 8, 16 or 24 a modern icon's images are bitmaps of that\n"
    "depth, whatever --png-from says (a PNG image holds 32 bits), and pixels less than half\n"
    "opaque become transparent. PNG pictures are told by their content, not their name. An\n"
    "icon that would replace one of the pictures, or one written before in the same run, is\n"
    "refused.\n"
    "Exit status: 0 when every picture was converted (with --list: every icon is sound),\n"
    "1 when any failed (the others are still converted), 2 for a usage error.\n";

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
    o.recipe.transparency = TransparencyRule::Automatic();
    return {};
  }
  if (text == "none") {
    o.recipe.transparency = TransparencyRule::Opaque();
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
  // Each number's low 8 bits, as the dialog's boxes take theirs.
  const auto low8 = [](const std::string& number) {
    return static_cast<std::uint32_t>(LeadingInt(number)) & 0xFFu;
  };
  o.recipe.transparency =
      TransparencyRule::OfColor(MakeRgb(low8(parts[0]), low8(parts[1]), low8(parts[2])));
  return {};
}

constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256};

bool IsIconSize(const std::string& text, int& value) {
  for (int size : kIconSizes) {
    if (text == std::to_string(size)) {
      value = size;
      return true;
    }
  }
  return false;
}

// A comma-separated list of icon sizes, each once.
std::string ParseSizes(const std::string& text, Options& o) {
  const std::string error =
      "--size takes sizes from 16 20 24 32 40 48 64 72 96 128 256, "
      "comma-separated, not '" +
      text + "'";
  std::vector<std::uint32_t> sizes;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int size = 0;
    if (!IsIconSize(item, size)) return error;
    if (std::find(sizes.begin(), sizes.end(), static_cast<std::uint32_t>(size)) != sizes.end()) {
      return "--size names " + item + " twice";
    }
    sizes.push_back(static_cast<std::uint32_t>(size));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  o.recipe.sizes = sizes;
  return {};
}

std::string ParseFit(const std::string& text, Options& o) {
  if (text == "stretch")
    o.recipe.fit = FitMode::Stretch;
  else if (text == "crop")
    o.recipe.fit = FitMode::Crop;
  else if (text == "pad")
    o.recipe.fit = FitMode::Pad;
  else
    return "--fit takes pad, stretch or crop, not '" + text + "'";
  return {};
}

std::string ParseFilter(const std::string& text, Options& o) {
  if (text == "auto")
    o.recipe.filter = ResizeFilter::Auto;
  else if (text == "nearest")
    o.recipe.filter = ResizeFilter::Nearest;
  else if (text == "box")
    o.recipe.filter = ResizeFilter::Box;
  else if (text == "lanczos")
    o.recipe.filter = ResizeFilter::Lanczos;
  else
    return "--filter takes auto, nearest, box or lanczos, not '" + text + "'";
  return {};
}

std::string ParsePngFrom(const std::string& text, Options& o) {
  int size = 0;
  if (text == "never")
    o.recipe.pngFrom = 0;
  else if (IsIconSize(text, size))
    o.recipe.pngFrom = static_cast<std::uint32_t>(size);
  else
    return "--png-from takes a size from 16 20 24 32 40 48 64 72 96 128 256, or never";
  return {};
}

// A preset sets what it names; options after it override it.
std::string ApplyPreset(const std::string& text, Options& o) {
  const bool windows = text == "windows", favicon = text == "favicon";
  if (!windows && !favicon && text != "classic") {
    return "--preset takes windows, favicon or classic, not '" + text + "'";
  }
  // Everything but the transparency back to its default.
  o.recipe = IconRecipe{{}, 0, std::nullopt, ResizeFilter::Auto, o.recipe.transparency, 256};
  if (windows || favicon) {
    o.recipe.sizes = windows ? std::vector<std::uint32_t>{256, 64, 48, 40, 32, 24, 20, 16}
                             : std::vector<std::uint32_t>{48, 32, 16};
    o.recipe.depth = 32;
    o.recipe.fit = FitMode::Pad;
  }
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
    if (name == "--") {
      onlyBitmaps = true;
    } else if (name == "-s" || name == "--size") {
      if (takeValue()) r.error = ParseSizes(value, o);
    } else if (name == "-d" || name == "--depth") {
      int depth = 0;
      if (takeValue() && !ParseChoice(value, {4, 8, 16, 24, 32}, depth))
        r.error = "--depth takes 4, 8, 16, 24 or 32";
      o.recipe.depth = static_cast<std::uint16_t>(depth);
    } else if (name == "--stretch" || name == "--no-stretch") {
      o.recipe.fit = name == "--stretch" ? FitMode::Stretch : FitMode::Crop;
    } else if (name == "--fit") {
      if (takeValue()) r.error = ParseFit(value, o);
    } else if (name == "--filter") {
      if (takeValue()) r.error = ParseFilter(value, o);
    } else if (name == "--png-from") {
      if (takeValue()) r.error = ParsePngFrom(value, o);
    } else if (name == "--preset") {
      if (takeValue()) r.error = ApplyPreset(value, o);
    } else if (name == "--list") {
      o.list = true;
    } else if (name == "-t" || name == "--transparent") {
      if (takeValue()) r.error = ParseTransparency(value, o);
    } else if (name == "--no-transparent") {
      o.recipe.transparency = TransparencyRule::Opaque();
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
        (name == "--stretch" || name == "--no-stretch" || name == "--no-transparent" ||
         name == "--multi" || name == "--list" || name == "--quiet" || name == "--help" ||
         name == "--version")) {
      r.error = name + " takes no value";
    }
  }
  if (r.error.empty() && !o.help && !o.version) {
    if (o.bitmaps.empty())
      r.error = o.list ? "no icon given" : "no bitmap given";
    else if (!o.output.empty() && !o.multi && o.bitmaps.size() > 1)
      r.error = "--output names one icon: give one bitmap, or --multi";
  }
  return r;
}

}  // namespace orvalen::cli
