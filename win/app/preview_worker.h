// Makes the modern dialog's preview off the GUI thread. Each request names the pictures of
// an icon and a recipe; one worker thread makes the icon's preview with the engine
// (dialog_model/preview_icon.h: the very blocks a conversion writes, and their pixels) and
// posts `message` to the window.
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

#include <memory>
#include <optional>

#include "convert/icon_conversion.h"
#include "dialog_model/preview_icon.h"

namespace orvalen {

class PreviewWorker {
 public:
  PreviewWorker(HWND window, UINT message);
  // Returns at once: the image being made, if any, is abandoned.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // `request`'s target and stop token are not used.
  void Request(const IconRequest& request);
  // The preview of the latest request once its message has come; nothing while it is not
  // ready. No images when the pictures gave none.
  std::optional<PreviewIcon> TakeResult();

  struct Shared;  // what the thread and the worker share (preview_worker.cpp)

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace orvalen
