// The windows answer while large pictures are worked on: from the moment the modern dialog is
// up to the icon on disk, the dialog and the main window answer a WM_NULL sent with
// SendMessageTimeout within 200 ms, as a watchdog of the system asks; Cancel closes the
// dialog within half a second while its preview is being made; the main window answers
// through "全部转换" of ten large pictures. Each test prints its figures.
//
// Creating a dialog is one step of the platform's on the window's thread, which answers
// nothing meanwhile: under Wine on a two-core machine this dialog's seventy controls take
// 70-320 ms to create and draw (the options dialog's, 110-175 ms), whatever the program does.
// So the answers are asserted from each dialog's first paint on, and the longest answer with
// the creation counted is printed beside them. The facts must show within a second of Ctrl+W:
// they come from the headers alone, where reading the picture on the window's thread took
// seconds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "convert/conversion_job.h"
#include "dialog_model/preview_canvas.h"
#include "format/png_writer.h"
#include "tests/win/modern_batch_test.h"
#include "win/app/bitmap_rows.h"

namespace orvalen::test {
namespace {

constexpr ULONGLONG kAnswerBound = 200, kCancelBound = 500, kFactsBound = 1000;

// Sends WM_NULL to a window every few milliseconds from a thread of its own, as a watchdog
// of the system does, and keeps the longest time the window took to answer.
class AnswerProbe {
 public:
  explicit AnswerProbe(HWND window)
      : m_thread([this, window](std::stop_token stop) {
          while (!stop.stop_requested() && IsWindow(window)) {
            const ULONGLONG start = GetTickCount64();
            DWORD_PTR unused = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &unused);
            const ULONGLONG took = GetTickCount64() - start;
            if (took > m_longest) m_longest = took;
            ++m_sent;
            Sleep(20);
          }
        }) {}
  // The longest wait so far, in milliseconds, and how many were sent.
  ULONGLONG Longest() const { return m_longest; }
  unsigned Sent() const { return m_sent; }

 private:
  std::atomic<ULONGLONG> m_longest{0};
  std::atomic<unsigned> m_sent{0};
  std::jthread m_thread;  // last: stopped and joined first
};

// An opaque gradient of `side` x `side` as a PNG file: every row must be read to know that
// it has no alpha, and every pixel to make its icon.
std::vector<std::uint8_t> Gradient(std::uint32_t side) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    std::uint8_t* pixel = picture.Row(y).data();
    for (std::uint32_t x = 0; x < side; ++x, pixel += 4) {
      pixel[0] = static_cast<std::uint8_t>(x * 255 / side);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / side);
      pixel[2] = static_cast<std::uint8_t>((x + y) * 127 / side);
      pixel[3] = 255;
    }
  }
  return EncodePng(picture);
}

// Whether the preview shows its first image: a pixel near its top-left corner that is not
// the ground's (the gradient is dark there, the light ground is not).
bool PreviewIsShown(HWND dialog) {
  const HWND control = GetDlgItem(dialog, IDC_MODERN_PREVIEW);
  const HDC dc = GetDC(control);
  const COLORREF pixel = GetPixel(dc, kPreviewGap + 4, kPreviewGap + 4);
  ReleaseDC(control, dc);
  const std::uint32_t ground = GroundColor(PreviewGround::Light, kPreviewGap + 4, kPreviewGap + 4);
  return pixel != CLR_INVALID &&
         pixel != RGB(ground >> 16 & 0xFF, ground >> 8 & 0xFF, ground & 0xFF);
}

// Lets the dialog run until its preview shows, for at most `milliseconds`; timers wait, as
// they do while work runs off the window's thread. Gives whether it showed.
bool WaitForPreviewShown(HWND dialog, ULONGLONG milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (PreviewIsShown(dialog)) return true;
    Sleep(10);
  }
  return false;
}

class ModernTimingTest : public ModernBatchTest {
 protected:
  ModernTimingTest() { script.SetTimeout(55000); }

  // One round with the picture at `path`: Ctrl+W, Cancel at once while the preview is being
  // made, Ctrl+W again, and Convert, once the preview shows when `afterPreview`, else at
  // once, so that the icon is made again off the window's thread.
  void Round(const std::string& path, bool afterPreview) {
    // `mainProbe` counts the dialogs' creation too; `shownProbe` starts once a dialog is up.
    std::optional<AnswerProbe> mainProbe, shownProbe, dialogProbe;
    ULONGLONG asked = 0, factsShown = 0, cancelled = 0, closed = 0, previewShown = 0, written = 0,
              dialogLongest = 0, shownLongest = 0;
    script
        .OnDialog([&](HWND dialog) {
          main = dialog;
          mainProbe.emplace(main);
          AddSelected(main, {path});
          asked = GetTickCount64();
          PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
        })
        .OnDialog([&](HWND dialog) {
          factsShown = GetTickCount64() - asked;
          EXPECT_NE(ItemText(dialog, IDC_MODERN_FACTS).find(L"像素"), std::wstring::npos);
          dialogProbe.emplace(dialog);
          shownProbe.emplace(main);
          cancelled = GetTickCount64();
          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        })
        .Then([&](HWND) {
          closed = GetTickCount64() - cancelled;
          dialogLongest = dialogProbe->Longest();
          shownLongest = shownProbe->Longest();
          dialogProbe.reset();
          shownProbe.reset();
          asked = GetTickCount64();
          PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
        })
        .OnDialog([&](HWND dialog) {
          factsShown = std::max(factsShown, GetTickCount64() - asked);
          dialogProbe.emplace(dialog);
          shownProbe.emplace(main);
          if (afterPreview) {
            EXPECT_TRUE(WaitForPreviewShown(dialog, 50000)) << "no preview came";
            previewShown = GetTickCount64() - asked;
            EXPECT_TRUE(SettledFacts(dialog).ends_with(L"无 Alpha 通道"));
          }
          Click(dialog, IDC_CONVERT);
        })
        .Then([&](HWND) {
          written = GetTickCount64() - asked;
          EXPECT_EQ(ReadIconEntries(SingleIconPath(path)).size(), 8u);
          dialogLongest = std::max(dialogLongest, dialogProbe->Longest());
          shownLongest = std::max(shownLongest, shownProbe->Longest());
          Quit(main);
        });
    RunMainDialog();
    std::printf(
        "[figures] %s: facts shown %llu ms; Cancel closed in %llu ms; preview %llu ms; "
        "icon on disk %llu ms; longest answer once up: dialog %llu ms, main window %llu ms; "
        "with the dialogs' creation: %llu ms (%u WM_NULL sent)\n",
        FileNameOf(path).c_str(), factsShown, closed, previewShown, written, dialogLongest,
        shownLongest, mainProbe->Longest(), mainProbe->Sent());
    EXPECT_LT(factsShown, kFactsBound) << "the facts came late";
    EXPECT_LT(closed, kCancelBound) << "Cancel waited for the preview";
    EXPECT_LT(dialogLongest, kAnswerBound) << "the dialog did not answer";
    EXPECT_LT(shownLongest, kAnswerBound) << "the main window did not answer";
  }
};

TEST_F(ModernTimingTest, WindowsAnswerWhileA4096PictureIsPreviewedAndConverted) {
  Round(folder.Write("gradient4096.png", Gradient(4096)), true);
}

TEST_F(ModernTimingTest, WindowsAnswerWhileAn8192PictureIsConvertedBeforeItsPreview) {
  Round(folder.Write("gradient8192.png", Gradient(8192)), false);
}

// "全部转换" of ten large pictures: the main window answers throughout, and every icon is
// written.
TEST_F(ModernTimingTest, MainWindowAnswersWhileTenLargePicturesAreConverted) {
  const std::string first = folder.Write("picture0.png", Gradient(4096));
  std::vector<std::string> pictures = {first};
  for (int i = 1; i < 10; ++i) {
    pictures.push_back(folder.File("picture" + std::to_string(i) + ".png"));
    ASSERT_TRUE(CopyFileW(Widen(first).c_str(), Widen(pictures.back()).c_str(), TRUE));
  }
  // `probe` counts the dialog's creation too; `convertingProbe` starts at "全部转换".
  std::optional<AnswerProbe> probe, convertingProbe;
  ULONGLONG started = 0, total = 0;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        probe.emplace(main);
        AddSelected(main, pictures);
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) {
        started = GetTickCount64();
        convertingProbe.emplace(main);
        Click(dialog, IDC_CONVERT_ALL);
      })
      .Then([&](HWND) {
        total = GetTickCount64() - started;
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{});
        Quit(main);
      });
  RunMainDialog();
  for (const std::string& picture : pictures) {
    EXPECT_EQ(ReadIconEntries(SingleIconPath(picture)).size(), 8u) << picture;
  }
  std::printf(
      "[figures] ten 4096 x 4096 pictures: converted in %llu ms; longest answer of the "
      "main window while converting %llu ms, with the dialog's creation %llu ms "
      "(%u WM_NULL sent)\n",
      total, convertingProbe->Longest(), probe->Longest(), probe->Sent());
  EXPECT_LT(convertingProbe->Longest(), kAnswerBound) << "the main window did not answer";
}

}  // namespace
}  // namespace orvalen::test
