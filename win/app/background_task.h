// One piece of work for a window, done on a thread of its own: once it is done its result
// waits in the task and `message` is posted to the window. Destroying the task never waits
// for the work: it asks the work to stop (the stop token it was given), and the thread, which
// owns what it shares with the task, ends by itself once the work returns and posts nothing.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace orvalen {

template <typename Result>
class BackgroundTask {
 public:
  BackgroundTask(HWND window, UINT message, std::function<Result(std::stop_token)> work)
      : m_shared(std::make_shared<Shared>()) {
    std::thread([shared = m_shared, window, message, work = std::move(work)] {
      std::optional<Result> result;
      try {
        result = work(shared->stop.get_token());
      } catch (const std::exception&) {
        return;  // no memory for it: nothing comes
      }
      const std::lock_guard lock(shared->mutex);
      if (shared->closed) return;
      shared->result = std::move(result);
      // Under the lock: the task cannot close between this check and the post.
      PostMessageW(window, message, 0, 0);
    }).detach();
  }
  ~BackgroundTask() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->stop.request_stop();
  }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // The result once its message has come; nothing before, and nothing once taken.
  std::optional<Result> TakeResult() {
    const std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->result, std::nullopt);
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::stop_source stop;
    std::optional<Result> result;
    bool closed = false;  // the task is gone: post nothing
  };
  std::shared_ptr<Shared> m_shared;
};

}  // namespace orvalen
