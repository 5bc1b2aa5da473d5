#include "win/app/preview_worker.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "convert/icon_builder.h"
#include "convert/icon_conversion.h"
#include "convert/message_host.h"
#include "format/icon_block_pixels.h"

namespace orvalen {

struct PreviewWorker::Shared {
  struct Job {
    std::string path;
    IconRecipe recipe;
    std::uint64_t number = 0;
  };

  HWND window;
  UINT message;
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<Job> waiting;                    // the latest request not yet taken up
  std::uint64_t latest = 0;                      // the number of the latest request
  std::stop_source running;                      // stops the job being made
  std::optional<std::vector<RgbaImage>> result;  // the latest request's images
  bool closed = false;                           // the worker is gone: post nothing more
};

namespace {

class SilentHost : public MessageHost {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageKind) override {}
};

// The images of the picture at `path`; none once `stop` is requested (a newer request, or
// the worker going), which abandons the picture between its rows.
std::vector<RgbaImage> MakePreviewImages(const std::string& path, const IconRecipe& recipe,
                                         std::stop_token stop) {
  SilentHost host;
  CIconBuilder builder(host);
  const IconImages made = MakeIconImages({{path}, recipe, false, {}, stop}, builder);
  std::vector<RgbaImage> images;
  for (const IconBlock& block : made.blocks) {
    if (auto pixels = IconBlockPixels(block.bytes)) images.push_back(std::move(*pixels));
  }
  return images;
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
    std::vector<RgbaImage> images;
    try {
      images = MakePreviewImages(job.path, job.recipe, stop);
    } catch (const std::exception&) {
      // No memory for the preview: it shows nothing; the conversion says why.
    }
    {
      const std::lock_guard lock(shared->mutex);
      if (shared->closed) return;
      if (stop.stop_requested() || job.number != shared->latest) continue;
      shared->result = std::move(images);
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

void PreviewWorker::Request(const std::string& path, const IconRecipe& recipe) {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->waiting = Shared::Job{path, recipe, ++m_shared->latest};
    m_shared->result.reset();
    m_shared->running.request_stop();
  }
  m_shared->wake.notify_one();
}

std::optional<std::vector<RgbaImage>> PreviewWorker::TakeResult() {
  const std::lock_guard lock(m_shared->mutex);
  return std::exchange(m_shared->result, std::nullopt);
}

}  // namespace orvalen
