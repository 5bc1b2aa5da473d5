#include "win/app/off_thread.h"

#include <exception>
#include <thread>

#include "win/framework/scoped_handles.h"

namespace orvalen {

void RunOffThread(HWND owner, const std::function<void()>& work) {
  const KernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(done.Get());
  });
  const bool wasEnabled = owner != nullptr && !EnableWindow(owner, FALSE);
  bool quit = false;
  int exitCode = 0;
  const HANDLE handles[] = {done.Get()};
  // Timers wait for the work to end: what they start belongs to the loop that set them, and
  // could start a second batch. Painting, input to the windows still enabled and messages
  // sent by other threads (answered inside PeekMessage) go on.
  const auto next = [](MSG& message) {
    return PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE);
  };
  while (MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, QS_ALLINPUT & ~QS_TIMER) ==
         WAIT_OBJECT_0 + 1) {
    MSG message;
    while (next(message)) {
      if (message.message == WM_QUIT) {
        quit = true;
        exitCode = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  worker.join();
  if (wasEnabled) EnableWindow(owner, TRUE);
  if (quit) PostQuitMessage(exitCode);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvalen
