/*
 * Loads bitmap resources and rescales them for a window's DPI. The bitmap is read as opaque RGBA,
 * premultiplied, resampled with Lanczos weights along each axis, and stored into a new 32-bit
 * top-down DIB section. ShowArtAtDpi hands the result to the picture control that
 * FindPictureControl finds. It keeps the bitmap in the caller's GdiObject so that the bitmap
 * outlives the message. At 96 DPI the resource is returned as loaded.
 */
#include "win/app/dpi_art.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "convert/premultiplied_image.h"
#include "convert/resample_weights.h"
#include "convert/separable_resampler.h"
#include "raster/rgba_image.h"
#include "win/framework/application.h"
#include "win/framework/dpi.h"
#include "win/framework/scoped_handles.h"

namespace orvalen {

namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top row, as in RgbaImage.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return info;
}

// The bitmap's pixels as an opaque picture, rows top first.
RgbaImage ReadPicture(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = TopDown32(width, height);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
  const HDC screen = GetDC(nullptr);
  // GetDIBits converts whatever format the resource holds into 32-bit BGRX. The fourth byte is
  // ignored, and alpha is set to 0xFF below.
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  RgbaImage picture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  std::uint8_t* out = picture.Pixels().data();
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    out[i + 0] = bgrx[i + 2];
    out[i + 1] = bgrx[i + 1];
    out[i + 2] = bgrx[i + 0];
    out[i + 3] = 0xFF;
  }
  return picture;
}

HBITMAP MakeBitmap(const RgbaImage& picture) {
  const BITMAPINFO info =
      TopDown32(static_cast<int>(picture.Width()), static_cast<int>(picture.Height()));
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::span<const std::uint8_t> rgba = picture.Pixels();
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i + 0] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i + 0];
    out[i + 3] = 0;
  }
  return bitmap;
}

}  // namespace

HBITMAP LoadArtAtDpi(HMODULE module, int id, UINT dpi) {
  GdiObject art(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // A failed load returns null. At 96 DPI the loaded bitmap goes out unchanged, and either way
  // ownership passes to the caller.
  if (!art || dpi == kDefaultDpi) {
    return static_cast<HBITMAP>(art.Detach());
  }
  BITMAP shape{};
  GetObjectW(art.Get(), sizeof shape, &shape);
  const RgbaImage picture =
      ReadPicture(static_cast<HBITMAP>(art.Get()), shape.bmWidth, shape.bmHeight);
  const auto width = static_cast<std::uint32_t>(ScaleToDpi(shape.bmWidth, dpi));
  const auto height = static_cast<std::uint32_t>(ScaleToDpi(shape.bmHeight, dpi));
  // Resample works on premultiplied pixels. With alpha 0xFF everywhere, premultiplying leaves the
  // colours as they are.
  PremultipliedImage source(picture.Width(), picture.Height());
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    PremultiplyRow(picture.Row(y), source.Row(y));
  }
  const PremultipliedImage scaled = Resample(source, LanczosWeights(picture.Width(), width),
                                             LanczosWeights(picture.Height(), height));
  RgbaImage result(width, height);
  StoreStraight(scaled, result, 0, 0);
  return MakeBitmap(result);
}

void ShowArtAtDpi(HWND control, int id, UINT dpi, GdiObject& shown) {
  // The template's own picture is the one for 96 DPI.
  if (control == nullptr || (dpi == kDefaultDpi && !shown)) return;
  GdiObject picture(LoadArtAtDpi(ResourceModule(), id, dpi));
  if (!picture) return;
  SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.Get()));
  shown.Reset(picture.Detach());  // and ours shown before, if any, goes
}

HWND FindPictureControl(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Returns the first child whose static type is SS_BITMAP. A dialog with none gives null, which
    // ShowArtAtDpi ignores.
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
  }
  return nullptr;
}

}  // namespace orvalen
