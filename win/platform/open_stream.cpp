// Streams on Windows: the file is opened by CreateFileW with share mode 0, so that no other
// program can open it while we hold it, and handed to the C run time as a stream.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "base/open_stream.h"

namespace orvalen {

std::FILE* OpenStream(const std::filesystem::path& path, bool forWriting) {
  const HANDLE handle =
      CreateFileW(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                  forWriting ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int flags = (forWriting ? _O_WRONLY : _O_RDONLY) | _O_BINARY;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (descriptor == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, forWriting ? "wb" : "rb");
  if (stream == nullptr) _close(descriptor);  // closes the handle with it
  return stream;
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
  return _fseeki64(stream, static_cast<long long>(offset), SEEK_SET) == 0;
}

}  // namespace orvalen
