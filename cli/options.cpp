/*
 * Turns the command-line arguments into Options plus a usage error, and holds the two usage texts.
 * ParseOptions runs an OptionReader over the arguments. The reader looks up each option in
 * kOptionNames and hands it to Apply, whose parsers write into the Options (mostly its recipe) and
 * return an error text, empty on success. Reading stops at the first error, so only one error is
 * ever reported. Options act in the order given: a later one overwrites what an earlier one set,
 * and --preset resets the whole recipe except its transparency; ParseOptions then refuses
 * combinations that cannot run together.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "base/decimal_text.h"

namespace orvalen::cli {

namespace {

// Printed whole by --help. The accepted values and defaults described here are the user's
// reference, so a change to any parser's values or defaults belongs in both texts.
const char* const kEnglishUsage =
    "usage: orvalen-cli [OPTIONS] PICTURE...\n"
    "       orvalen-cli --list ICON...\n"
    "       orvalen-cli --extract [-o FOLDER] [--force] ICON...\n"
    "Turns pictures (BMP, PNG, JPEG, GIF, icons and cursors) into Windows icons (.ico),\n"
    "and takes icons apart into PNG files.\n"
    "\n"
    "  -s, --size LIST               one or more of 16 20 24 32 40 48 64 72 96 128 256,\n"
    "                                comma-separated; each becomes one image, in this order\n"
    "                                (default: proposed from the picture's size)\n"
    "  -d, --depth 4|8|16|24|32      colour bits (default 8 for a classic icon, 32 for a\n"
    "                                modern one); 32 = blue, green, red and 8-bit alpha.\n"
    "                                Several, comma-separated (-d 32,8), make each size at\n"
    "                                each depth, the deepest first\n"
    "      --fit pad|stretch|crop    scale the picture to fit and make the border\n"
    "                                transparent, stretch it onto the square, or scale it\n"
    "                                so that its shorter side fills the square and keep the\n"
    "                                middle (default: pad for a modern icon; a classic icon\n"
    "                                copies a 16x16 or 32x32 bitmap and stretches any other)\n"
    "      --stretch | --no-stretch  the same as --fit stretch; copy the top-left part of the\n"
    "                                picture unscaled (the options dialog's no stretch)\n"
    "      --margin PERCENT          0 to 25: fit the picture inside the square less this\n"
    "                                share of its side on each side, left transparent\n"
    "                                (default 0; a modern icon)\n"
    "      --filter auto|nearest|box|lanczos   how a picture is resized (default auto:\n"
    "                                Lanczos to shrink, the nearest pixel to enlarge by a\n"
    "                                whole factor, a copy at the picture's own size)\n"
    "      --png-from SIZE|never     32-bit images of SIZE pixels and more are stored as PNG\n"
    "                                (default 256)\n"
    "      --palette adaptive|stock  the colours of 4- and 8-bit images: chosen for each image\n"
    "                                from its own pixels (default), or the 16 stock colours at\n"
    "                                4 bits and the picture's first 254 colours at 8 bits\n"
    "      --dither none|fs          at 4 and 8 bits, spread each pixel's colour error over the\n"
    "                                next pixels (Floyd-Steinberg); default none, best for\n"
    "                                photos at 64 pixels and up\n"
    "      --preset windows|favicon|classic\n"
    "                                windows = -s 256,64,48,40,32,24,20,16 -d 32 --fit pad;\n"
    "                                favicon = -s 48,32,16 -d 32 --fit pad; classic = the\n"
    "                                defaults. Options after a preset override it\n"
    "  -t, --transparent auto|none|R,G,B   (default auto; R,G,B are decimal, each cut to\n"
    "                                its low 8 bits as the dialog's colour boxes are;\n"
    "                                0,0,0 is black)\n"
    "      --no-transparent          the same as --transparent none\n"
    "      --tolerance N             0 to 255: with -t auto, how far (the largest difference\n"
    "                                of red, green or blue) a pixel may lie from the ground's\n"
    "                                colour and still be ground (default 8, which takes the\n"
    "                                noise of a JPEG; 0: the exact colour)\n"
    "  -m, --multi                   all pictures become the images of one icon, written to\n"
    "                                multi_resource_icon.ico in the last converted one's folder\n"
    "  -o, --output FILE             the icon's path (one picture, or with --multi); with\n"
    "                                --extract, the folder the PNG files go to (made when\n"
    "                                missing)\n"
    "      --list ICON...            print each image of each icon (index, size, bits, BMP or\n"
    "                                PNG, bytes) and check its structure\n"
    "      --extract ICON...         write each image of each icon (or cursor) as a PNG file\n"
    "                                with its alpha, NAME-48x48-32.png (size and bits; images\n"
    "                                of one size and depth numbered: NAME-16x16-8-1.png), in\n"
    "                                the icon's folder or the one -o names\n"
    "      --force                   with --extract, replace existing files (without it an\n"
    "                                icon none of whose files exist is taken apart, else\n"
    "                                nothing of it is written)\n"
    "  -q, --quiet                   no line per file\n"
    "  -h, --help    -V, --version\n"
    "\n"
    "A bitmap makes a classic icon: without --size, a 16x16 bitmap gives a 16x16 icon, a\n"
    "32x32 one a 32x32 icon, and any other a 48x48 icon, stretched; -t auto makes the colour\n"
    "of its top-left pixel transparent. A PNG picture, or a bitmap with several sizes, a\n"
    "size other than 16, 32 and 48, 32 bits, --fit pad, --filter box or lanczos, --palette\n"
    "or --dither makes a modern icon: without --size, one image of the picture's larger\n"
    "side (at most 256). There -t auto keeps the picture's alpha when it has any. An opaque\n"
    "picture loses its ground: the colour of its top border, when all four corners lie\n"
    "within --tolerance of it, goes where it touches the border (through pixels within the\n"
    "tolerance); the same colour enclosed by the artwork stays (the white of an eye), and\n"
    "the pixels along the ground that blend it with the artwork (smoothed edges, soft\n"
    "shadows) keep the artwork's colour, partly transparent, with no rim of the ground;\n"
    "a soft shadow lying along the ground comes back black, partly transparent. A\n"
    "picture that shows no ground stays opaque: one whose corners differ, whose ground\n"
    "covers under 15 % of the border, that meets the rest mostly softly (a photo's sky, a\n"
    "faint pattern), or that lies between marks scattered all over (a patterned\n"
    "wallpaper); and a picture the size and shape of a screen (1024 pixels or more along\n"
    "its longer side, from 5:4 to 21:9), a wallpaper or a screenshot, keeps every pixel.\n"
    "-t R,G,B makes every pixel of that colour transparent. A 32-bit bitmap\n"
    "with alpha that makes a classic icon loses its alpha (a line says so): --preset\n"
    "windows or -d 32 keeps it.\n"
    "With --multi each size comes from the best picture: the one of that size, else the\n"
    "smallest larger one, else the largest; without --size each picture gives its own size,\n"
    "and a second picture of one size is refused. With -d 4, 8, 16 or 24 a modern icon's\n"
    "images are bitmaps of that depth, whatever --png-from says (a PNG image holds 32\n"
    "bits), and pixels less than half opaque become transparent. Pictures are told by their\n"
    "content, not their name. PNG, JPEG and GIF pictures, and icons, make modern icons: an\n"
    "icon's images are its pictures, each size taken from the best of them; a JPEG is turned\n"
    "upright as its Exif orientation says; a GIF gives its first frame, with its\n"
    "transparency. An icon that would replace one of the pictures, or one written before in\n"
    "the same run, is refused.\n"
    "Exit status: 0 when every picture was converted (with --list: every icon is sound;\n"
    "with --extract: every icon was taken apart),\n"
    "1 when any failed (the others are still converted), 2 for a usage error.\n";

// The Chinese counterpart of kEnglishUsage, chosen by Usage; an option added to one text belongs
// in the other as well.
const char* const kChineseUsage =
    "用法: orvalen-cli [选项] 图片...\n"
    "      orvalen-cli --list 图标...\n"
    "      orvalen-cli --extract [-o 文件夹] [--force] 图标...\n"
    "把图片 (BMP、PNG、JPEG、GIF、图标和光标) 转换为 Windows 图标 (.ico),\n"
    "并能把图标拆成 PNG 文件。\n"
    "\n"
    "  -s, --size 列表               16 20 24 32 40 48 64 72 96 128 256 中的一个或多个,\n"
    "                                以逗号分隔; 每个尺寸按此顺序成为一个图像\n"
    "                                (默认: 依图片的尺寸提议)\n"
    "  -d, --depth 4|8|16|24|32      颜色位数 (经典图标默认 8, 现代图标默认 32);\n"
    "                                32 = 蓝、绿、红和 8 位 alpha。以逗号分隔的多个\n"
    "                                位数 (-d 32,8) 使每个尺寸各有每种位数的图像,\n"
    "                                位数高的在前\n"
    "      --fit pad|stretch|crop    缩放图片以适应并使边框透明, 拉伸到正方形, 或缩放\n"
    "                                到较短边填满正方形并保留中间部分 (默认: 现代图标为\n"
    "                                pad; 经典图标复制 16x16 或 32x32 的位图, 拉伸其他位图)\n"
    "      --stretch | --no-stretch  同 --fit stretch; 不缩放地复制图片的左上部分\n"
    "                                (即选项对话框的不拉伸)\n"
    "      --margin 百分比           0 到 25: 图片放入每边留出边长此比例的正方形内, 留出的\n"
    "                                部分透明 (默认 0; 现代图标)\n"
    "      --filter auto|nearest|box|lanczos   图片的缩放方式 (默认 auto: 缩小用\n"
    "                                Lanczos, 整数倍放大取最近的像素, 原尺寸则复制)\n"
    "      --png-from 尺寸|never     不小于此尺寸的 32 位图像以 PNG 存储 (默认 256)\n"
    "      --palette adaptive|stock  4 位和 8 位图像的颜色: 按每个图像自己的像素选出\n"
    "                                (默认), 或 4 位用 16 种标准颜色、8 位用图片的\n"
    "                                前 254 种颜色\n"
    "      --dither none|fs          4 位和 8 位时把每个像素的颜色误差分散到后面的像素\n"
    "                                (Floyd-Steinberg); 默认 none, 最适合 64 像素及\n"
    "                                以上的照片\n"
    "      --preset windows|favicon|classic\n"
    "                                windows = -s 256,64,48,40,32,24,20,16 -d 32 --fit pad;\n"
    "                                favicon = -s 48,32,16 -d 32 --fit pad; classic = 默认\n"
    "                                设置。预设之后的选项覆盖预设\n"
    "  -t, --transparent auto|none|R,G,B   (默认 auto; R,G,B 为十进制数, 各取低 8 位,\n"
    "                                与对话框的颜色框相同; 0,0,0 即黑色)\n"
    "      --no-transparent          同 --transparent none\n"
    "      --tolerance N             0 到 255: 使用 -t auto 时, 像素与背景颜色相差多少\n"
    "                                (红、绿、蓝中最大的差) 以内仍算背景 (默认 8, 可容下\n"
    "                                JPEG 的噪点; 0: 颜色完全相同)\n"
    "  -m, --multi                   所有图片成为同一个图标的图像, 写入最后转换的图片\n"
    "                                所在文件夹的 multi_resource_icon.ico\n"
    "  -o, --output 文件             图标的路径 (一个图片, 或与 --multi 一起); 与\n"
    "                                --extract 一起时为 PNG 文件所在的文件夹 (不存在时\n"
    "                                自动创建)\n"
    "      --list 图标...            列出每个图标的每个图像 (序号、尺寸、位数、BMP 或\n"
    "                                PNG、字节数) 并检查其结构\n"
    "      --extract 图标...         把每个图标 (或光标) 的每个图像写成带 alpha 的 PNG\n"
    "                                文件 名称-48x48-32.png (尺寸和位数; 尺寸和位数相同\n"
    "                                的图像加序号: 名称-16x16-8-1.png), 写在图标所在的\n"
    "                                文件夹或 -o 指定的文件夹\n"
    "      --force                   与 --extract 一起时替换已有的文件 (不给时, 只要有\n"
    "                                一个文件已存在, 该图标就什么都不写)\n"
    "  -q, --quiet                   不为每个文件输出一行\n"
    "  -h, --help    -V, --version\n"
    "\n"
    "位图生成经典图标: 不给 --size 时, 16x16 的位图得到 16x16 的图标, 32x32 的得到\n"
    "32x32 的图标, 其他得到拉伸的 48x48 图标; -t auto 使其左上像素的颜色透明。PNG\n"
    "图片, 或给出多个尺寸、16、32 和 48 以外的尺寸、32 位、--fit pad、--filter box\n"
    "或 lanczos、--palette 或 --dither 的位图, 生成现代图标: 不给 --size 时, 得到\n"
    "一个图片较长边尺寸 (最大 256) 的图像。此时 -t auto 保留图片自带的 alpha。不透明\n"
    "的图片去掉背景: 背景色取自上边框, 四角都在 --tolerance 以内时, 与边框相连 (经由\n"
    "容差以内的像素) 的背景变为透明; 被图案围住的同色部分保留 (如眼白), 背景边上混有\n"
    "背景色的像素 (平滑的边缘、柔和的阴影) 保留图案的颜色并部分透明, 不留背景色的\n"
    "边; 沿着背景的柔和阴影不论多宽都变为黑色并部分透明。看不出背景的图片保持不\n"
    "透明: 四角不同, 背景不到边框的 15%, 与其余部分大多柔和相接 (照片的天空、淡淡的\n"
    "花纹), 或散布于满幅的花纹之间 (花纹壁纸); 屏幕大小和形状的图片 (较长边 1024\n"
    "像素以上, 从 5:4 到 21:9), 如壁纸或截图, 保留每个像素。\n"
    "-t R,G,B 使该颜色的每个像素透明。带 alpha 的 32 位位图生成经典图标时失去 alpha\n"
    "(会有一行提示): --preset windows 或 -d 32 可保留。使用 --multi 时每个尺寸取自最合适的图片: "
    "正好\n"
    "是该尺寸的, 否则是最小的更大者, 否则是最大者; 不给 --size 时每个图片给出自己的\n"
    "尺寸, 同一尺寸的第二个图片被拒绝。使用 -d 4、8、16 或 24 时, 现代图标的图像是\n"
    "该位数的位图, 不论 --png-from 如何 (PNG 图像为 32 位), 不透明度不到一半的像素\n"
    "变为透明。图片按内容而非文件名识别。PNG、JPEG、GIF 图片和图标生成现代图标:\n"
    "图标的图像即其图片, 每个尺寸取自其中最合适的; JPEG 按其 Exif 方向转正; GIF\n"
    "取其第一帧及其透明色。会覆盖某个输入图片, 或覆盖本次已写入的图标的, 被拒绝。\n"
    "退出状态: 每个图片都已转换时为 0 (--list: 每个图标都完好; --extract: 每个图标\n"
    "都已拆开), 有失败时为 1 (其他\n"
    "图片仍会转换), 用法错误为 2。\n";

}  // namespace

// Returns one of the two static texts, so the pointer stays valid for the whole run.
const char* Usage(Language language) { return Say(language, kEnglishUsage, kChineseUsage); }

namespace {

// "--fit takes pad, stretch or crop, not 'x'", in the run's language.
std::string Takes(Language l, const char* option, const char* english, const char* chinese,
                  const std::string& text) {
  // Both the English and the Chinese list are passed, so each parser keeps its accepted values
  // next to its error; only the one for `l` is used.
  return std::string(option) + Say(l, " takes ", " 只接受 ") + Say(l, english, chinese) +
         Say(l, ", not '", ", 而不是 '") + text + "'";
}

// Compares the whole text with each choice's decimal form, so "8" matches but "08", "+8" and " 8"
// do not; `value` is left untouched on failure.
bool ParseChoice(const std::string& text, std::initializer_list<int> choices, int& value) {
  for (int choice : choices) {
    if (text == std::to_string(choice)) {
      value = choice;
      return true;
    }
  }
  return false;
}

std::string ParseTransparency(const std::string& text, Options& o, Language l) {
  if (text == "auto") {  // --tolerance keeps what it said, before or after
    o.recipe.transparency = TransparencyRule::Automatic(o.recipe.transparency.tolerance);
    return {};
  }
  if (text == "none") {
    o.recipe.transparency = TransparencyRule::Opaque();
    return {};
  }
  // R,G,B: three decimal numbers, blanks allowed around each.
  const std::string error =
      Takes(l, "--transparent", "auto, none or R,G,B", "auto、none 或 R,G,B", text);
  // `part` indexes the number being read and never passes 2, since a third comma is not taken as a
  // separator.
  std::string parts[3];
  std::size_t part = 0;
  bool closed = false;  // a blank ended the current number
  for (char c : text) {
    // A comma moves on to the next number and reopens it; a third comma falls to the last branch,
    // so "1,2,3,4" is refused.
    if (c == ',' && part < 2) {
      ++part;
      closed = false;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && !closed) {
      parts[part] += c;
    } else if (c == ' ') {
      // A blank closes a number only once it has digits, so leading blanks are skipped.
      closed = !parts[part].empty();
    } else {
      // Tabs, signs, letters and a third comma all end here.
      return error;
    }
  }
  // Catches too few numbers ("1,2") and empty ones ("1,,2" or ",2,3").
  if (part != 2 || parts[0].empty() || parts[1].empty() || parts[2].empty()) return error;
  // Each number's low 8 bits, as the dialog's boxes take theirs.
  const auto low8 = [](const std::string& number) {
    // With LeadingInt reading the digits, 300 keeps its low byte (300 & 0xFF = 44) and 256 becomes
    // 0.
    return static_cast<std::uint32_t>(LeadingInt(number)) & 0xFFu;
  };
  // Unlike the auto branch, no tolerance is carried into the colour rule here.
  o.recipe.transparency =
      TransparencyRule::OfColor(MakeRgb(low8(parts[0]), low8(parts[1]), low8(parts[2])));
  return {};
}

// The only sides that --size and --png-from accept, in ascending order as the usage text lists
// them.
constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256};

// An exact text match against each size's decimal form, so "016" and "32 " are refused; `value` is
// set only on a match.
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
std::string ParseSizes(const std::string& text, Options& o, Language l) {
  // One text serves every malformed item, and it quotes the whole argument rather than the bad
  // item.
  const std::string error =
      Takes(l, "--size", "sizes from 16 20 24 32 40 48 64 72 96 128 256, comma-separated",
            "16 20 24 32 40 48 64 72 96 128 256 中的尺寸, 以逗号分隔", text);
  std::vector<std::uint32_t> sizes;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // The item runs to the next comma or to the end; an empty item, from "16,,32" or a trailing
    // comma, fails IsIconSize.
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int size = 0;
    if (!IsIconSize(item, size)) return error;
    // A repeated size is refused: "16,32,16" gives the twice message naming 16.
    if (std::find(sizes.begin(), sizes.end(), static_cast<std::uint32_t>(size)) != sizes.end()) {
      // The English suffix " twice" has an empty Chinese counterpart because the Chinese wording
      // puts its phrase before the item.
      return "--size" + std::string(Say(l, " names ", " 两次给出 ")) + item + Say(l, " twice", "");
    }
    sizes.push_back(static_cast<std::uint32_t>(size));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Assigned only after every item has passed, so a failing --size leaves earlier sizes as they
  // were; a good one replaces them wholesale, keeping the given order.
  o.recipe.sizes = sizes;
  return {};
}

// One depth, or several comma-separated, each once: the first is the recipe's depth, the
// others its further depths.
std::string ParseDepths(const std::string& text, Options& o, Language l) {
  std::vector<std::uint16_t> depths;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int depth = 0;
    // Each item must be exactly one of the five depths, in plain decimal.
    if (!ParseChoice(item, {4, 8, 16, 24, 32}, depth))
      return Takes(l, "--depth", "4, 8, 16, 24 or 32, or several comma-separated",
                   "4、8、16、24 或 32, 或以逗号分隔的多个", text);
    // Duplicates are refused as in ParseSizes: "32,8,32" names 32 twice.
    if (std::find(depths.begin(), depths.end(), depth) != depths.end())
      return "--depth" + std::string(Say(l, " names ", " 两次给出 ")) + item + Say(l, " twice", "");
    depths.push_back(static_cast<std::uint16_t>(depth));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // front() always exists because the loop pushes one depth before it can break. "-d 32,8" gives
  // depth 32 and moreDepths {8}, in the order given, unsorted.
  o.recipe.depth = depths.front();
  o.recipe.moreDepths.assign(depths.begin() + 1, depths.end());
  return {};
}

// A whole decimal number from 0 to `most`, nothing else.
std::optional<std::uint32_t> NumberUpTo(const std::string& text, std::uint32_t most) {
  // The empty check comes first because stoul throws on an empty string. At most three digits
  // keeps stoul below 1000, so it cannot throw or overflow; "0255" is refused by its length.
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto value = static_cast<std::uint32_t>(std::stoul(text));
  // Values above `most` are refused, not clamped: 256 fails for --tolerance.
  if (value > most) return std::nullopt;
  return value;
}

std::string ParseTolerance(const std::string& text, Options& o, Language l) {
  const auto tolerance = NumberUpTo(text, 255);
  if (!tolerance) return Takes(l, "--tolerance", "a number from 0 to 255", "0 到 255 的数", text);
  // Only the tolerance is set, so -t auto keeps it whether it comes before or after.
  o.recipe.transparency.tolerance = static_cast<std::uint8_t>(*tolerance);
  return {};
}

std::string ParseMargin(const std::string& text, Options& o, Language l) {
  // The same whole-number rule as --tolerance, bounded by the recipe's margin limit.
  const auto margin = NumberUpTo(text, IconRecipe::kMaxMarginPercent);
  if (!margin) return Takes(l, "--margin", "a percentage from 0 to 25", "0 到 25 的百分比", text);
  o.recipe.marginPercent = *margin;
  return {};
}

std::string ParseFit(const std::string& text, Options& o, Language l) {
  // Names are matched exactly and with case, so "Crop" is refused.
  if (text == "stretch")
    o.recipe.fit = FitMode::Stretch;
  else if (text == "crop")
    o.recipe.fit = FitMode::Crop;
  else if (text == "pad")
    o.recipe.fit = FitMode::Pad;
  else
    return Takes(l, "--fit", "pad, stretch or crop", "pad、stretch 或 crop", text);
  return {};
}

std::string ParseFilter(const std::string& text, Options& o, Language l) {
  if (text == "auto")
    o.recipe.filter = ResizeFilter::Auto;
  else if (text == "nearest")
    o.recipe.filter = ResizeFilter::Nearest;
  else if (text == "box")
    o.recipe.filter = ResizeFilter::Box;
  else if (text == "lanczos")
    o.recipe.filter = ResizeFilter::Lanczos;
  else
    return Takes(l, "--filter", "auto, nearest, box or lanczos", "auto、nearest、box 或 lanczos",
                 text);
  return {};
}

std::string ParsePngFrom(const std::string& text, Options& o, Language l) {
  int size = 0;
  // never is stored as 0; any listed size becomes the threshold.
  if (text == "never")
    o.recipe.pngFrom = 0;
  else if (IsIconSize(text, size))
    o.recipe.pngFrom = static_cast<std::uint32_t>(size);
  else
    return Takes(l, "--png-from", "a size from 16 20 24 32 40 48 64 72 96 128 256, or never",
                 "16 20 24 32 40 48 64 72 96 128 256 中的尺寸或 never", text);
  return {};
}

// A preset sets what it names; options after it override it.
std::string ApplyPreset(const std::string& text, Options& o, Language l) {
  // classic sets neither flag, so it only resets the recipe below.
  const bool windows = text == "windows", favicon = text == "favicon";
  if (!windows && !favicon && text != "classic") {
    return Takes(l, "--preset", "windows, favicon or classic", "windows、favicon 或 classic", text);
  }
  // Everything but the transparency back to its default.
  const TransparencyRule transparency = o.recipe.transparency;
  o.recipe = IconRecipe{};
  o.recipe.transparency = transparency;
  // windows and favicon differ only in their size lists; both set 32 bits and padding.
  if (windows || favicon) {
    // Sizes are listed largest first, the order in which --size would make the images.
    o.recipe.sizes = windows ? std::vector<std::uint32_t>{256, 64, 48, 40, 32, 24, 20, 16}
                             : std::vector<std::uint32_t>{48, 32, 16};
    o.recipe.depth = 32;
    o.recipe.fit = FitMode::Pad;
  }
  return {};
}

std::string ParsePalette(const std::string& text, Options& o, Language l) {
  if (text == "adaptive")
    o.recipe.palette = PaletteKind::Adaptive;
  else if (text == "stock")
    o.recipe.palette = PaletteKind::Stock;
  else
    return Takes(l, "--palette", "adaptive or stock", "adaptive 或 stock", text);
  return {};
}

std::string ParseDither(const std::string& text, Options& o, Language l) {
  // fs is the only spelling accepted for Floyd-Steinberg.
  if (text == "none")
    o.recipe.dither = Dither::None;
  else if (text == "fs")
    o.recipe.dither = Dither::FloydSteinberg;
  else
    return Takes(l, "--dither", "none or fs", "none 或 fs", text);
  return {};
}

// One value for each entry of kOptionNames; Apply switches on it.
enum class OptionId {
  Size,
  Depth,
  Stretch,
  NoStretch,
  Fit,
  Filter,
  PngFrom,
  Palette,
  Dither,
  Preset,
  List,
  Extract,
  Force,
  Transparent,
  Tolerance,
  Margin,
  NoTransparent,
  Multi,
  Output,
  Quiet,
  Help,
  Version,
};

// Every option: its letter (none: 0), its long name, and whether it takes a value.
struct OptionName {
  OptionId id;
  char letter;
  std::string_view name;
  // True for options whose value follows '=', follows the letter, or is the next argument.
  bool takesValue;
};

// Each letter and each long name appears once, so both lookups find at most one match.
constexpr OptionName kOptionNames[] = {
    {OptionId::Size, 's', "--size", true},
    {OptionId::Depth, 'd', "--depth", true},
    {OptionId::Stretch, 0, "--stretch", false},
    {OptionId::NoStretch, 0, "--no-stretch", false},
    {OptionId::Fit, 0, "--fit", true},
    {OptionId::Filter, 0, "--filter", true},
    {OptionId::PngFrom, 0, "--png-from", true},
    {OptionId::Palette, 0, "--palette", true},
    {OptionId::Dither, 0, "--dither", true},
    {OptionId::Preset, 0, "--preset", true},
    {OptionId::List, 0, "--list", false},
    {OptionId::Extract, 0, "--extract", false},
    {OptionId::Force, 0, "--force", false},
    {OptionId::Transparent, 't', "--transparent", true},
    {OptionId::Tolerance, 0, "--tolerance", true},
    {OptionId::Margin, 0, "--margin", true},
    {OptionId::NoTransparent, 0, "--no-transparent", false},
    {OptionId::Multi, 'm', "--multi", false},
    {OptionId::Output, 'o', "--output", true},
    {OptionId::Quiet, 'q', "--quiet", false},
    {OptionId::Help, 'h', "--help", false},
    {OptionId::Version, 'V', "--version", false},
};

// Compares the whole name, dashes included, so an abbreviation such as --si is an unknown option.
const OptionName* FindOption(std::string_view name) {
  for (const OptionName& option : kOptionNames) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Skips entries without a letter, so a NUL in an argument finds no option instead of the first
// long-only one.
const OptionName* FindOption(char letter) {
  for (const OptionName& option : kOptionNames) {
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  return nullptr;
}

// `given` is quoted as typed, including the value of a long option.
std::string UnknownOption(const std::string& given, Language l) {
  return Say(l, "unknown option '", "未知选项 '") + given + "'";
}

// Sets what the option says; `value` is its value when it takes one. The usage error, or
// empty.
std::string Apply(OptionId id, const std::string& value, Options& o, Language l) {
  // Flag options ignore `value`; the reader passes an empty one for them.
  switch (id) {
    case OptionId::Size: return ParseSizes(value, o, l);
    case OptionId::Depth: return ParseDepths(value, o, l);
    case OptionId::Stretch: o.recipe.fit = FitMode::Stretch; return {};
    // --no-stretch selects Copy, the unscaled top-left copy, not Crop.
    case OptionId::NoStretch: o.recipe.fit = FitMode::Copy; return {};
    case OptionId::Fit: return ParseFit(value, o, l);
    case OptionId::Filter: return ParseFilter(value, o, l);
    case OptionId::PngFrom: return ParsePngFrom(value, o, l);
    case OptionId::Palette: return ParsePalette(value, o, l);
    case OptionId::Dither: return ParseDither(value, o, l);
    case OptionId::Preset: return ApplyPreset(value, o, l);
    case OptionId::List: o.list = true; return {};
    case OptionId::Extract: o.extract = true; return {};
    case OptionId::Force: o.force = true; return {};
    case OptionId::Transparent: return ParseTransparency(value, o, l);
    case OptionId::Tolerance: return ParseTolerance(value, o, l);
    case OptionId::Margin: return ParseMargin(value, o, l);
    // The same as -t none, overriding any earlier -t.
    case OptionId::NoTransparent: o.recipe.transparency = TransparencyRule::Opaque(); return {};
    case OptionId::Multi: o.multi = true; return {};
    case OptionId::Output:
      // An empty value, from --output= or -o "", is refused here instead of being read as the
      // default path.
      if (value.empty()) return Say(l, "--output needs a file name", "--output 需要一个文件名");
      o.output = value;
      return {};
    case OptionId::Quiet: o.quiet = true; return {};
    case OptionId::Help: o.help = true; return {};
    case OptionId::Version: o.version = true; return {};
  }
  // Reached only for a value outside the enumerators.
  return {};
}

// Reads the options and pictures as getopt_long does. A long option's value follows its '='
// or is the next argument. Letters join after one dash ("-qm" is "-q -m"); a letter that
// takes a value takes the rest of its argument ("-s32", "-o-x.ico"), or, when nothing
// follows it, the next argument whole, whatever it begins with ("-o -x.ico", "-s -16").
// Everything after "--" is a picture.
class OptionReader {
 public:
  // Keeps a reference to `args`, which must outlive the reader; ParseOptions creates and uses it
  // within a single expression.
  OptionReader(const std::vector<std::string>& args, Language language)
      : m_args(args), m_language(language) {}

  ParseResult Read() {
    bool onlyPictures = false;
    // Stops at the first error; m_next advances here and also in Take when an option consumes the
    // next argument.
    for (m_next = 0; m_next < m_args.size() && m_result.error.empty();) {
      const std::string& argument = m_args[m_next++];
      // A lone "-", the empty string and every argument after "--" are pictures.
      if (onlyPictures || argument.size() < 2 || argument[0] != '-') {
        m_result.options.bitmaps.push_back(argument);
      } else if (argument == "--") {
        onlyPictures = true;
      } else if (argument[1] == '-') {
        ReadLong(argument);
      } else {
        ReadLetters(argument);
      }
    }
    // Moves the result out; ParseOptions calls Read once, on a temporary reader.
    return std::move(m_result);
  }

 private:
  void ReadLong(const std::string& argument) {
    // The name runs to the first '=', so "--size=16,32" looks up --size with the value 16,32; the
    // value may itself contain '='.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionName* option = FindOption(std::string_view(name));
    if (option == nullptr) {
      // The message quotes the whole argument, its value included.
      m_result.error = UnknownOption(argument, m_language);
    } else if (equals == std::string::npos) {
      Take(*option, name);
    } else if (!option->takesValue) {
      // A flag given a value, such as --quiet=1, is a usage error.
      m_result.error = name + Say(m_language, " takes no value", " 不接受值");
    } else {
      // Even an empty value after '=' goes to Apply: --output= is refused there, and --size= fails
      // as an empty size.
      m_result.error = Apply(option->id, argument.substr(equals + 1), m_result.options, m_language);
    }
  }

  void ReadLetters(const std::string& argument) {
    // Letters are read left to right until an error, or a letter that takes a value, ends the
    // argument.
    for (std::size_t i = 1; i < argument.size() && m_result.error.empty(); ++i) {
      // The name used in messages, such as -x, for this one letter.
      const std::string name{'-', argument[i]};
      const OptionName* option = FindOption(argument[i]);
      if (option == nullptr) {
        m_result.error = UnknownOption(name, m_language);
      } else if (option->takesValue && i + 1 < argument.size()) {
        // The rest of the argument is the value, so -qs32 is -q then -s 32, and -s16,32 passes
        // 16,32.
        m_result.error = Apply(option->id, argument.substr(i + 1), m_result.options, m_language);
        return;
      } else {
        // A value-taking letter at the end of its argument, as in -qo, takes the next argument
        // through Take.
        Take(*option, name);
      }
    }
  }

  // Applies an option given without a joined value: a value it takes is the next argument.
  void Take(const OptionName& option, const std::string& name) {
    if (!option.takesValue) {
      // Flags get an empty value, which Apply ignores.
      m_result.error = Apply(option.id, {}, m_result.options, m_language);
    } else if (m_next >= m_args.size()) {
      // A value-taking option with nothing after it, such as a trailing -s, is a usage error.
      m_result.error = name + Say(m_language, " needs a value", " 需要一个值");
    } else {
      // The next argument is consumed whatever it is, even "--" or something starting with '-',
      // and m_next moves past it so it is not read again.
      m_result.error = Apply(option.id, m_args[m_next++], m_result.options, m_language);
    }
  }

  const std::vector<std::string>& m_args;
  Language m_language;
  std::size_t m_next = 0;  // the argument read next
  // Filled as options are applied; once its error is set, reading ends.
  ParseResult m_result;
};

}  // namespace

// Reads the arguments, then checks what the reader alone cannot: option combinations and whether
// anything was given to work on.
ParseResult ParseOptions(const std::vector<std::string>& args, Language l) {
  ParseResult r = OptionReader(args, l).Read();
  const Options& o = r.options;
  // Combination checks are skipped under --help or --version, so "orvalen-cli -h" needs no
  // picture; a reading error is reported on its own.
  if (r.error.empty() && !o.help && !o.version) {
    // The checks run in this order, and only the first one that fails is reported.
    if (o.list && o.extract)
      r.error = Say(l, "--list and --extract cannot be used together",
                    "--list 和 --extract 不能同时使用");
    else if (o.bitmaps.empty())
      r.error = o.list || o.extract ? Say(l, "no icon given", "没有给出图标")
                                    : Say(l, "no picture given", "没有给出图片");
    else if (o.force && !o.extract)
      r.error = Say(l, "--force goes with --extract", "--force 只能与 --extract 一起使用");
    else if (!o.output.empty() && !o.multi && !o.extract && o.bitmaps.size() > 1)
      r.error = Say(l, "--output names one icon: give one picture, or --multi",
                    "--output 只指定一个图标: 请只给一个图片, 或使用 --multi");
  }
  return r;
}

}  // namespace orvalen::cli
