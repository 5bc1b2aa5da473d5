// The one rule for "has alpha", in a file of its own so that it links without the readers
// of every format that OpenPictureFile dispatches to.
#include "format/picture_source.h"

namespace orvalen {

Expected<bool, PictureError> PictureHasAlpha(PictureSource& source, std::stop_token stop) {
  if (!source.Facts().mayHaveAlpha) return false;
  bool found = false;
  const std::optional<PictureError> error = source.ReadRows(
      [&](std::uint32_t, std::span<const std::uint8_t> rgba) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
          if (rgba[i] != 0xFF) {
            found = true;
            return false;
          }
        }
        return true;
      },
      stop);
  if (error) return Unexpected(*error);
  return found;
}

}  // namespace orvalen
