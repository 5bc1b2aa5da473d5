// JPEG and GIF files made in memory for the tests and fuzz seeds of their readers (Linux
// only), through the same libraries that read them (libjpeg-turbo, giflib).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "raster/rgba_image.h"

namespace orvalen::test {

enum class JpegKind { Rgb, Gray, Cmyk, AdobeCmyk, Progressive };

// `picture` (its alpha ignored) as a JPEG of quality 95, 4:4:4, with `app1` as an APP1
// segment when not empty. CMYK files hold the ink of each colour (255 - channel) and no
// black; Adobe's inverted form holds the channels themselves.
inline std::vector<std::uint8_t> MakeJpeg(const RgbaImage& picture, JpegKind kind = JpegKind::Rgb,
                                          const std::vector<std::uint8_t>& app1 = {}) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = picture.Width();
  info.image_height = picture.Height();
  const bool cmyk = kind == JpegKind::Cmyk || kind == JpegKind::AdobeCmyk;
  info.input_components = kind == JpegKind::Gray ? 1 : cmyk ? 4 : 3;
  info.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  for (int c = 0; c < info.num_components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&info);
  info.write_Adobe_marker = kind == JpegKind::AdobeCmyk;
  jpeg_start_compress(&info, TRUE);
  if (!app1.empty())
    jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  std::vector<JSAMPLE> row(std::size_t{picture.Width()} * info.input_components);
  while (info.next_scanline < info.image_height) {
    const auto rgba = picture.Row(info.next_scanline);
    for (std::uint32_t x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* p = rgba.data() + x * 4;
      if (kind == JpegKind::Gray) {
        row[x] = p[0];
      } else if (cmyk) {
        for (int c = 0; c < 3; ++c)
          row[x * 4 + c] = kind == JpegKind::AdobeCmyk ? p[c] : static_cast<JSAMPLE>(255 - p[c]);
        row[x * 4 + 3] = kind == JpegKind::AdobeCmyk ? 255 : 0;
      } else {
        row[x * 3] = p[0], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[2];
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// An APP1 Exif payload whose IFD0 holds one tag before the orientation and the
// orientation `value`, in big- or little-endian order.
inline std::vector<std::uint8_t> ExifWithOrientation(std::uint16_t value, bool bigEndian) {
  std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = bigEndian ? (bytes - 1 - i) * 8 : i * 8;
      app1.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  app1.push_back(bigEndian ? 'M' : 'I'), app1.push_back(bigEndian ? 'M' : 'I');
  put(42, 2), put(8, 4);                 // IFD0 right after the header
  put(2, 2);                             // two entries
  put(0x010F, 2), put(2, 2), put(4, 4);  // Make, ASCII, 4 bytes...
  app1.insert(app1.end(), {'A', 'c', 'm', 0});
  put(0x0112, 2), put(3, 2), put(1, 4);  // Orientation, SHORT, one value...
  put(value, 2), put(0, 2);              // ...in the first two bytes of the field
  put(0, 4);                             // no next IFD
  return app1;
}

struct GifFrame {
  int screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  std::vector<GifColorType> colors;   // the global colour table
  std::vector<GifPixelType> indices;  // width x height, rows top first
  bool secondFrame = false;           // a second frame after it, of index 0 throughout
};

inline std::vector<std::uint8_t> MakeGif(const GifFrame& f) {
  std::vector<std::uint8_t> bytes;
  const auto write = [](GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, write, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(f.colors.size()), f.colors.data());
  EGifPutScreenDesc(gif, f.screenWidth, f.screenHeight, map->BitsPerPixel, 0, map);
  const auto putFrame = [&](int transparent, const std::vector<GifPixelType>& indices) {
    GraphicsControlBlock control{};
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    // An interlaced frame's rows go in the order of its passes.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    std::vector<int> order;
    if (f.interlaced) {
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < f.height; y += kStep[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line(indices.begin() + y * f.width,
                                     indices.begin() + (y + 1) * f.width);
      EGifPutLine(gif, line.data(), f.width);
    }
  };
  putFrame(f.transparentIndex, f.indices);
  if (f.secondFrame) putFrame(NO_TRANSPARENT_COLOR, std::vector<GifPixelType>(f.indices.size()));
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

}  // namespace orvalen::test
