// Work too long for the window's thread, done on a thread of its own while the window's
// thread goes on taking its messages: every window repaints and answers (a WM_NULL sent
// with SendMessageTimeout comes back at once), and `owner` is disabled meanwhile, so that no
// click or key starts anything until the work has ended. Timers fire once it has.
#pragma once

#include <windows.h>

#include <functional>

namespace orvalen {

// Runs `work` on a new thread and returns once it has ended; an exception it throws is
// thrown here. A WM_QUIT taken meanwhile is posted again for the loop that waits for it.
void RunOffThread(HWND owner, const std::function<void()>& work);

}  // namespace orvalen
