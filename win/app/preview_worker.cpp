#include "win/app/preview_worker.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "convert/icon_builder.h"
#include "convert/message_host.h"

namespace orvalen {

struct PreviewWorker::Shared {
  struct Job {
    IconRequest request;
    std::uint64_t number = 0;
  };

  HWND window;
  UINT message;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<Job> waiting;         // the latest request not yet taken up
  std::uint64_t latest = 0;           // the number of the latest request
  std::stop_source running;           // stops the job being made
  std::optional<PreviewIcon> result;  // the latest request's preview
  bool closed = false;                // the worker is gone: post nothing more
};

namespace {

class SilentHost : public MessageHost {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageKind) override {}
};

// The preview of `request`; without images once `stop` is requested (a newer request, or
// the worker going), which abandons the pictures between their rows.
PreviewIcon MakePreview(IconRequest request, std::stop_token stop) {
  SilentHost host;
  CIconBuilder builder(host);
  request.target.clear();
  request.stop = std::move(stop);
  return MakePreviewIcon(request, builder);
}

// The thread: takes the latest request, makes its images, and hands them over when they
// still answer the latest request and the worker is still there.
void Run(const std::shared_ptr<PreviewWorker::Shared>& shared) {
  for (;;) {
    PreviewWorker::Shared::Job job;
    std::stop_token stop;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->closed || shared->waiting.has_value(); });
      if (shared->closed) return;
      job = std::move(*shared->waiting);
      shared->waiting.reset();
      shared->running = std::stop_source();
      stop = shared->running.get_token();
    }
    PreviewIcon preview;
    try {
      preview = MakePreview(job.request, stop);
    } catch (const std::exception&) {
      // No memory for the preview: it shows nothing; the conversion says why.
    }
    {
      const std::lock_guard lock(shared->mutex);
      if (shared->closed) return;
      if (stop.stop_requested() || job.number != shared->latest) continue;
      shared->result = std::move(preview);
      // Under the lock: the worker cannot close between this check and the post.
      PostMessageW(shared->window, shared->message, 0, 0);
    }
  }
}

}  // namespace

PreviewWorker::PreviewWorker(HWND window, UINT message) : m_shared(std::make_shared<Shared>()) {
  m_shared->window = window;
  m_shared->message = message;
  std::thread([shared = m_shared] { Run(shared); }).detach();
}

PreviewWorker::~PreviewWorker() {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->running.request_stop();
  }
  m_shared->wake.notify_one();
}

void PreviewWorker::Request(const IconRequest& request) {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->waiting = Shared::Job{request, ++m_shared->latest};
    m_shared->result.reset();
    m_shared->running.request_stop();
  }
  m_shared->wake.notify_one();
}

std::optional<PreviewIcon> PreviewWorker::TakeResult() {
  const std::lock_guard lock(m_shared->mutex);
  return std::exchange(m_shared->result, std::nullopt);
}

}  // namespace orvalen
