// Streams on POSIX systems: the C library's own calls.
#include "base/open_stream.h"

namespace orvalen {

std::FILE* OpenStream(const std::filesystem::path& path, bool forWriting) {
  return std::fopen(path.c_str(), forWriting ? "wbx" : "rb");
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace orvalen
