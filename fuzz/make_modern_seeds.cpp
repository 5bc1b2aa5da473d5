// Writes the seeds of the PNG, icon and codec fuzz targets into DIR/png, DIR/ico and
// DIR/codec: PNG files of every colour type and depth, interlaced or not, with palettes
// and tRNS; icons with 32-bit bitmap and PNG images and with classic images of every
// depth; JPEG files of every colour space, progressive and turned, and GIF files plain,
// interlaced and animated. DIR/picture holds the same PNG files for the modern conversion
// target, each followed by four bytes of its own, which the PNG reader ignores and the
// target takes its configuration from (fuzz/input_choices.h): a PNG ends in IEND's CRC, the
// same for every file.
#include <filesystem>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "convert/icon_builder.h"
#include "format/icon_file_writer.h"
#include "format/png_structure.h"
#include "format/png_writer.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/codec_test_files.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/png_test_files.h"

namespace {

using namespace orvalen;
using test::PngChunkSpec;

RgbaImage Ramp(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  for (std::size_t i = 0; i < image.Pixels().size(); ++i)
    image.Pixels()[i] = static_cast<std::uint8_t>(i * 37 / 5);
  return image;
}

// A 9 x 7 PNG of the given kind: image data of bytes 0 to 4 only, so that every filter
// byte is valid wherever the rows of the passes fall.
std::vector<std::uint8_t> SmallPng(std::uint8_t type, std::uint8_t depth, std::uint8_t interlace,
                                   const std::vector<PngChunkSpec>& extra) {
  PngHeader h;
  h.width = 9;
  h.height = 7;
  h.bitDepth = depth;
  h.colorType = type;
  h.interlaced = interlace != 0;
  std::vector<std::uint8_t> raw(h.InflatedBytes());
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 % 5);
  std::vector<PngChunkSpec> chunks = {{"IHDR", test::PngHeaderData(9, 7, depth, type, interlace)}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  chunks.push_back({"IDAT", test::Deflate(raw)});
  chunks.push_back({"IEND", {}});
  return test::PngFile(chunks);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "png");
  std::filesystem::create_directories(dir / "ico");
  std::filesystem::create_directories(dir / "picture");
  std::uint32_t pictures = 0;
  const auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    test::WriteFile((dir / name).string(), bytes);
    if (name.starts_with("png/")) {
      std::vector<std::uint8_t> chosen = bytes;
      const std::uint32_t choice = ++pictures * 2654435761u;  // spread over every choice
      for (int shift = 0; shift < 32; shift += 8)
        chosen.push_back(static_cast<std::uint8_t>(choice >> shift));
      test::WriteFile((dir / "picture" / name.substr(4)).string(), chosen);
    }
  };

  save("png/rgba-1x1.png", EncodePng(Ramp(1, 1)));
  save("png/rgba-33x17.png", EncodePng(Ramp(33, 17)));
  const std::vector<std::uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  const struct {
    std::uint8_t type;
    std::vector<std::uint8_t> depths;
    std::vector<PngChunkSpec> extra;
  } kinds[] = {
      {kPngGray, {1, 2, 4, 8, 16}, {{"tRNS", {0, 1}}}},
      {kPngRgb, {8, 16}, {{"tRNS", {0, 1, 0, 2, 0, 3}}}},
      {kPngPalette, {1, 2, 4, 8}, {{"PLTE", palette}, {"tRNS", {0, 128}}}},
      {kPngGrayAlpha, {8, 16}, {}},
      {kPngRgba, {8, 16}, {{"tEXt", {'k', 0, 'v'}}}},
  };
  for (const auto& kind : kinds) {
    for (std::uint8_t depth : kind.depths) {
      for (std::uint8_t interlace : {0, 1}) {
        save("png/type" + std::to_string(kind.type) + "-depth" + std::to_string(depth) +
                 "-interlace" + std::to_string(interlace) + ".png",
             SmallPng(kind.type, depth, interlace, kind.extra));
      }
    }
  }

  test::MemoryFileSystem files;
  const std::vector<IconBlock> modern = {
      MakeBitmapBlock32(Ramp(16, 16)), MakeBitmapBlock32(Ramp(32, 32)), MakePngBlock(Ramp(48, 48))};
  if (WriteIconBlocks(files, "modern.ico", modern) != IconWriteStatus::Written) return 1;
  fuzz::QuietHost host;
  CIconBuilder builder(host, files);
  IconSet set;
  for (std::uint32_t bits : {4u, 8u, 16u, 24u}) {
    IconImage image;
    image.width = image.height = 16;
    image.bitCount = bits;
    builder.PrepareImage(image);
    set.images.push_back(image);
  }
  set.count = static_cast<std::uint32_t>(set.images.size());
  if (builder.WriteIconFile(set, "classic.ico") != IconWriteStatus::Written) return 1;
  for (const auto& [name, bytes] : files.written) save("ico/" + name, bytes);

  std::filesystem::create_directories(dir / "codec");
  const RgbaImage picture = Ramp(19, 13);
  save("codec/rgb.jpg", test::MakeJpeg(picture));
  save("codec/gray.jpg", test::MakeJpeg(picture, test::JpegKind::Gray));
  save("codec/cmyk.jpg", test::MakeJpeg(picture, test::JpegKind::AdobeCmyk));
  save("codec/progressive.jpg", test::MakeJpeg(picture, test::JpegKind::Progressive));
  save("codec/turned.jpg",
       test::MakeJpeg(picture, test::JpegKind::Rgb, test::ExifWithOrientation(6, true)));
  test::GifFrame frame;
  frame.screenWidth = 12, frame.screenHeight = 9, frame.left = 2, frame.top = 1;
  frame.width = 7, frame.height = 6, frame.transparentIndex = 0;
  frame.colors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < frame.width * frame.height; ++i)
    frame.indices.push_back(static_cast<GifPixelType>(i % 4));
  save("codec/plain.gif", test::MakeGif(frame));
  frame.interlaced = true, frame.secondFrame = true;
  save("codec/interlaced-animated.gif", test::MakeGif(frame));
  return 0;
}
