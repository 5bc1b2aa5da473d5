// Makes the modern dialog's preview images off the GUI thread. Each request names a
// picture and a recipe; one worker thread makes the icon's images in memory with the
// engine (MakeIconImages: the very blocks a conversion writes), reads each block back to
// its pixels (format/icon_block_pixels.h) and posts `message` to the window. The latest
// request wins: a request made while the worker is busy replaces any that waits, and a
// result that no longer answers the latest request is dropped. The engine's messages are
// not shown (the dialog has read the picture already and a conversion shows them).
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/icon_recipe.h"
#include "raster/rgba_image.h"

namespace orvalen {

class PreviewWorker {
 public:
  PreviewWorker(HWND window, UINT message);
  // Waits for the image being made, if any, and ends the thread.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  void Request(const std::string& path, const IconRecipe& recipe);
  // The images of the latest request, in the icon's order, once its message has come;
  // nothing while it is not ready. Empty images when the picture gave none.
  std::optional<std::vector<RgbaImage>> TakeResult();

 private:
  struct Job {
    std::string path;
    IconRecipe recipe;
    std::uint64_t number = 0;
  };
  void Run();

  HWND m_window;
  UINT m_message;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<Job> m_waiting;                    // the latest request not yet taken up
  std::uint64_t m_latest = 0;                      // the number of the latest request
  std::optional<std::vector<RgbaImage>> m_result;  // the latest request's images
  bool m_stopping = false;
  std::thread m_thread;  // last: starts when everything above exists
};

}  // namespace orvalen
