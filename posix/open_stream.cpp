// The file layer's platform half on POSIX systems: the C library's and the kernel's own
// calls, and errno as the reason of a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/open_stream.h"

namespace orvalen {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return {errno, std::system_category()}; }

}  // namespace

void SyncFolder(const fs::path& folder) {
  const int descriptor =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor == -1) return;
  static_cast<void>(fsync(descriptor));
  close(descriptor);
}

std::optional<FileIdentity> IdentityOfFile(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::FILE* OpenStream(const fs::path& path) { return std::fopen(path.c_str(), "rb"); }

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::FILE* CreateStream(const fs::path& path, std::optional<fs::perms> permissions,
                        std::error_code& error) {
  // A new file gets what every program gives one: read and write for all, less the umask.
  const mode_t mode = permissions ? static_cast<mode_t>(*permissions & fs::perms::all) : 0666;
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descriptor == -1) {
    error = LastError();
    return nullptr;
  }
  // open() takes the umask off the kept bits; they are set again exactly. Should that fail,
  // the file keeps the bits open() gave it: fewer than the old file had, never more.
  if (permissions) static_cast<void>(fchmod(descriptor, mode));
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    error = LastError();
    close(descriptor);
    unlink(path.c_str());
  }
  return stream;
}

std::error_code SyncAndClose(std::FILE* stream) {
  std::error_code error;
  if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) error = LastError();
  if (std::fclose(stream) != 0 && !error) error = LastError();
  return error;
}

std::error_code RenameOver(const fs::path& temporary, const fs::path& target) {
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return LastError();
  return {};
}

void AnnounceWritten(const fs::path&, bool) {}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace orvalen
