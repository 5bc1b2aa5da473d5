#include "win/app/preview_worker.h"

#include <exception>

#include "convert/icon_builder.h"
#include "convert/icon_conversion.h"
#include "convert/message_host.h"
#include "format/icon_block_pixels.h"

namespace orvalen {

namespace {

class SilentHost : public MessageHost {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageKind) override {}
};

std::vector<RgbaImage> MakePreviewImages(const std::string& path, const IconRecipe& recipe) {
  SilentHost host;
  CIconBuilder builder(host);
  const IconImages made = MakeIconImages({{path}, recipe, false, {}}, builder);
  std::vector<RgbaImage> images;
  for (const IconBlock& block : made.blocks) {
    if (auto pixels = IconBlockPixels(block.bytes)) images.push_back(std::move(*pixels));
  }
  return images;
}

}  // namespace

PreviewWorker::PreviewWorker(HWND window, UINT message)
    : m_window(window), m_message(message), m_thread([this] { Run(); }) {}

PreviewWorker::~PreviewWorker() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void PreviewWorker::Request(const std::string& path, const IconRecipe& recipe) {
  {
    const std::lock_guard lock(m_mutex);
    m_waiting = Job{path, recipe, ++m_latest};
    m_result.reset();
  }
  m_wake.notify_one();
}

std::optional<std::vector<RgbaImage>> PreviewWorker::TakeResult() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_result, std::nullopt);
}

void PreviewWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || m_waiting.has_value(); });
      if (m_stopping) return;
      job = std::move(*m_waiting);
      m_waiting.reset();
    }
    std::vector<RgbaImage> images;
    try {
      images = MakePreviewImages(job.path, job.recipe);
    } catch (const std::exception&) {
      // No memory for the preview: it shows nothing; the conversion says why.
    }
    {
      const std::lock_guard lock(m_mutex);
      if (job.number != m_latest) continue;
      m_result = std::move(images);
    }
    PostMessageW(m_window, m_message, 0, 0);
  }
}

}  // namespace orvalen
