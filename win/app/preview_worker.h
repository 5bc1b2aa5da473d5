// Makes the modern dialog's preview images off the GUI thread. Each request names a
// picture and a recipe; one worker thread makes the icon's images in memory with the
// engine (MakeIconImages: the very blocks a conversion writes), reads each block back to
// its pixels (format/icon_block_pixels.h) and posts `message` to the window.
//
// The latest request wins: a request made while the worker is busy replaces any that waits
// and asks the one being made to stop; a result that no longer answers the latest request
// is dropped, unposted, so the window gets one message per request it still wants.
// Destroying the worker never waits for a picture: it tells the thread to stop, and the
// thread, which owns what it shares with the worker, ends by itself once the engine returns
// and posts nothing more. The engine's messages are not shown (the dialog has read the
// picture already and a conversion shows them).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/icon_recipe.h"
#include "raster/rgba_image.h"

namespace orvalen {

class PreviewWorker {
 public:
  PreviewWorker(HWND window, UINT message);
  // Returns at once: the image being made, if any, is abandoned.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  void Request(const std::string& path, const IconRecipe& recipe);
  // The images of the latest request, in the icon's order, once its message has come;
  // nothing while it is not ready. Empty images when the picture gave none.
  std::optional<std::vector<RgbaImage>> TakeResult();

  struct Shared;  // what the thread and the worker share (preview_worker.cpp)

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace orvalen
