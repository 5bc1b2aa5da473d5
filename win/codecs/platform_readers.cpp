// The Windows builds' picture readers beyond the formats the engine reads itself: none yet.
#include "format/picture_source.h"

namespace orvalen {

std::span<const PlatformPictureReader> PlatformPictureReaders() { return {}; }

}  // namespace orvalen
