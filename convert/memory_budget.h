// How much memory one conversion on the modern road may use, and whether the pictures of
// an icon can be made from a source of a given size within it. Whatever a file claims, a
// conversion holds at most kConversionMemoryBudget beside the icon it writes: a source
// that would need more is refused before anything large is allocated (the user is told
// "为 DIB 分配内存失败"), and everything else converts.
#pragma once

#include <cstdint>
#include <span>

#include "format/picture_source.h"

namespace orvalen {

inline constexpr std::uint64_t kConversionMemoryBudget = std::uint64_t{64} << 20;

// The budget in two halves. The reader's: what a reader holds of the source at once (an
// interlaced PNG gathered at its own depth, a bitmap's decoded twin, a band of a plain
// bitmap's rows). The pictures': what making the icon's pictures holds (one source row at
// several stages, the resampler's weights along each axis, the intermediate pictures).
inline constexpr std::uint64_t kReaderMemoryShare = kConversionMemoryBudget / 2;
inline constexpr std::uint64_t kPicturesMemoryShare = kConversionMemoryBudget / 2;
static_assert(kPictureBudget.bytesHeld <= kReaderMemoryShare);

// Whether making the pictures of `sides` (each 1 to 256) from a source of `width` x
// `height` pixels stays within kPicturesMemoryShare. Only sources of hundreds of
// thousands of pixels along a side are refused: each column and each row of the source
// costs some tens of bytes while the pictures are made (its row as RGBA, as premultiplied
// floats, its weight in the area average).
bool FitsMemoryBudget(std::uint32_t width, std::uint32_t height,
                      std::span<const std::uint32_t> sides);

}  // namespace orvalen
