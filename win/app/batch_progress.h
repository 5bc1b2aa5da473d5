// The progress of Convert all: a small window owned by the main window that says which
// picture is being converted ("正在转换第 2 个, 共 10 个: logo.png"), a bar, and Stop, which
// ends the batch once the picture being converted is done. It stays enabled while the work
// runs off the window's thread (win/app/off_thread.h), which keeps taking its messages.
#pragma once

#include <windows.h>

#include <string>

namespace orvalen {

class BatchProgress {
 public:
  // Shown at once, for `total` pictures.
  BatchProgress(HWND owner, int total);
  ~BatchProgress();
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // Picture `number` (1 for the first) of the total, at `path`, is being converted.
  void Show(int number, const std::string& path);
  // Whether the user has pressed Stop.
  bool StopAsked() const { return m_stopAsked; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int m_total;
  bool m_stopAsked = false;
  HWND m_window = nullptr;
};

}  // namespace orvalen
