/*
 * Wraps one HIMAGELIST and destroys it on a second Create, on Destroy and in the destructor,
 * unless Detach has handed it away.
 */
#include "win/framework/image_list.h"

#include <utility>

namespace orvalen {

bool ImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  Destroy();
  m_list = ImageList_Create(width, height, flags, initial, grow);
  return m_list != nullptr;
}

void ImageList::SetBackgroundColor(COLORREF colour) const { ImageList_SetBkColor(m_list, colour); }

// An index of -1 makes ImageList_ReplaceIcon append rather than replace.
int ImageList::AddIcon(HICON icon) const { return ImageList_ReplaceIcon(m_list, -1, icon); }

HIMAGELIST ImageList::Detach() { return std::exchange(m_list, nullptr); }

void ImageList::Destroy() {
  if (m_list != nullptr) {
    ImageList_Destroy(m_list);
    m_list = nullptr;
  }
}

}  // namespace orvalen
