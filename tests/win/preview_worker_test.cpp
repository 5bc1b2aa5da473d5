// The preview worker driven directly through a message-only window, as the modern dialog
// drives it: the latest request wins, a stale result is dropped unposted, and destroying the
// worker while a large picture is being made neither waits for it nor lets it post later.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/png_writer.h"
#include "tests/win/test_files.h"
#include "win/app/preview_worker.h"

namespace orvalen::test {
namespace {

constexpr UINT kReady = WM_APP + 7;

// A message-only window that counts the worker's messages.
class MessageWindow {
 public:
  MessageWindow()
      : m_window(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr)) {}
  ~MessageWindow() { DestroyWindow(m_window); }
  HWND Handle() const { return m_window; }

  // Takes the window's messages for `milliseconds`, or until the first of the worker's when
  // `untilFirst`; gives how many of the worker's came.
  int Pump(DWORD milliseconds, bool untilFirst) {
    int ready = 0;
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end && !(untilFirst && ready > 0)) {
      MSG message;
      while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
        if (message.message == kReady) ++ready;
      }
      Sleep(10);
    }
    return ready;
  }

 private:
  HWND m_window;
};

// A PNG picture of one opaque colour.
std::vector<std::uint8_t> Plain(std::uint32_t side, std::uint8_t red, std::uint8_t blue) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* pixel = picture.Row(y).data() + x * 4;
      pixel[0] = red, pixel[2] = blue, pixel[3] = 255;
    }
  }
  return EncodePng(picture);
}

IconRecipe TwoSizes() {
  IconRecipe recipe;
  recipe.sizes = {16, 32};
  recipe.depth = 32;
  recipe.modernRoad = true;
  recipe.transparency = TransparencyRule::Opaque();
  return recipe;
}

// While a large red picture is being made, a second large one is asked for and, before it
// is taken up, a small blue one: one message comes, and it brings the blue picture's images.
TEST(PreviewWorker, LatestRequestWinsAndStaleResultsAreDropped) {
  TestFolder folder;
  const std::string large = folder.Write("large.png", Plain(8000, 255, 0));
  const std::string second = folder.Write("second.png", Plain(8000, 255, 0));
  const std::string small = folder.Write("small.png", Plain(20, 0, 255));
  MessageWindow window;
  PreviewWorker worker(window.Handle(), kReady);
  worker.Request({{large}, TwoSizes(), false, {}});
  EXPECT_FALSE(worker.TakeResult().has_value()) << "nothing is ready before its message";
  Sleep(200);  // the worker has taken the large picture up
  worker.Request({{second}, TwoSizes(), false, {}});
  worker.Request({{small}, TwoSizes(), false, {}});
  ASSERT_EQ(window.Pump(60000, true), 1) << "no preview came";
  const std::optional<PreviewIcon> preview = worker.TakeResult();
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->pictures, std::vector<std::string>{small});
  ASSERT_EQ(preview->images.size(), 2u);
  for (const RgbaImage& image : preview->images) {
    const std::uint8_t* pixel = image.Row(image.Height() / 2).data() + image.Width() / 2 * 4;
    EXPECT_EQ(pixel[0], 0) << "a large picture's image";
    EXPECT_EQ(pixel[2], 255);
  }
  EXPECT_FALSE(worker.TakeResult().has_value()) << "a result is taken once";
  // The large pictures' results, whenever they end, are not posted.
  EXPECT_EQ(window.Pump(3000, false), 0);
}

// Closing the dialog while a large picture is made: the worker goes at once, and nothing is
// posted to the window afterwards.
TEST(PreviewWorker, DestroyingItNeverWaitsForThePicture) {
  TestFolder folder;
  const std::string large = folder.Write("large.png", Plain(8000, 255, 0));
  MessageWindow window;
  std::chrono::steady_clock::duration destroying{};
  {
    auto worker = std::make_optional<PreviewWorker>(window.Handle(), kReady);
    worker->Request({{large}, TwoSizes(), false, {}});
    Sleep(200);
    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    destroying = std::chrono::steady_clock::now() - start;
  }
  EXPECT_LT(destroying, std::chrono::milliseconds(200));
  EXPECT_EQ(window.Pump(3000, false), 0);
}

}  // namespace
}  // namespace orvalen::test
