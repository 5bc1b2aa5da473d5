/*
 * Reads a whole file through the file layer in a loop of partial reads, stopping early on a read
 * of zero bytes and trimming the buffer to what arrived.
 */
#include "convert/whole_file.h"

namespace orvalen {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(FileSystem& files, const std::string& path) {
  const auto file = files.OpenRead(path);
  if (!file || file->Size() > std::vector<std::uint8_t>().max_size()) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->Size()));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = file->Read(bytes.data() + done, bytes.size() - done);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    done += *got;
  }
  // A file that yields fewer bytes than Size() reported gives a shorter vector, not one padded
  // with zeros.
  bytes.resize(done);
  return bytes;
}

}  // namespace orvalen
