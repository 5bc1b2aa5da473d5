// An image list this program owns until it hands it to a control (stands in for the
// framework's `CImageList`).
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace orvalen {

class ImageList {
 public:
  ImageList() = default;
  ~ImageList() { Destroy(); }
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  HIMAGELIST Handle() const { return m_list; }

  // Creates an empty list of `width` x `height` images; `flags` are the ILC_ flags.
  bool Create(int width, int height, UINT flags, int initial, int grow);
  void SetBackgroundColor(COLORREF colour) const;
  // Adds a copy of `icon` as the next image; its index, or -1 on failure.
  int AddIcon(HICON icon) const;
  // Gives up ownership, for a control that destroys its image lists itself.
  HIMAGELIST Detach();
  void Destroy();

 private:
  HIMAGELIST m_list = nullptr;
};

}  // namespace orvalen
