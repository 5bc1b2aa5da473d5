// The file layer's platform half on Windows: files are opened by CreateFileW sharing
// reading alone (a picture may be read by the preview and the conversion at once, but
// nobody may change it while we read it; an icon being written shares nothing), and handed
// to the C
// run time as streams; the shell hears of each file written. A failure's reason is GetLastError's
// code, in a category of its own that gives the system's text and the portable std::errc it stands
// for.
#include <windows.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "base/open_stream.h"

namespace orvalen {
namespace {

namespace fs = std::filesystem;

class WindowsErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }

  // The system's own text for `code`, in UTF-8, without its closing line break.
  std::string message(int code) const override {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                            nullptr, nullptr);
      utf8.resize(static_cast<std::size_t>(bytes));
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), bytes, nullptr,
                          nullptr);
    }
    LocalFree(text);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
      utf8.pop_back();
    return utf8.empty() ? "Windows error " + std::to_string(code) : utf8;
  }

  // The codes a file layer meets, as the portable conditions.
  std::error_condition default_error_condition(int code) const noexcept override {
    switch (code) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE: return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED: return std::errc::permission_denied;
      case ERROR_WRITE_PROTECT: return std::errc::read_only_file_system;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION: return std::errc::device_or_resource_busy;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS: return std::errc::file_exists;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL: return std::errc::no_space_on_device;
      case ERROR_FILENAME_EXCED_RANGE: return std::errc::filename_too_long;
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME: return std::errc::invalid_argument;
      case ERROR_DIRECTORY: return std::errc::not_a_directory;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY: return std::errc::not_enough_memory;
      default: return {code, *this};
    }
  }
};

std::error_code LastWindowsError() {
  static const WindowsErrorCategory category;
  return {static_cast<int>(GetLastError()), category};
}

// The C run time's own failures (a write, a flush, a close) set errno.
std::error_code LastRuntimeError() { return {errno, std::generic_category()}; }

// `handle` as a C stream; null, with the handle closed, when the run time refuses it.
std::FILE* StreamOf(HANDLE handle, bool forWriting) {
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

}  // namespace

std::FILE* OpenStream(const fs::path& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return StreamOf(handle, false);
}

bool SeekStream(std::FILE* stream, std::uint64_t offset) {
  return _fseeki64(stream, static_cast<long long>(offset), SEEK_SET) == 0;
}

// Windows files have no permission bits to keep: `permissions` plays no part.
std::FILE* CreateStream(const fs::path& path, std::optional<fs::perms>, std::error_code& error) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastWindowsError();
    return nullptr;
  }
  std::FILE* stream = StreamOf(handle, true);
  if (stream == nullptr) {
    error = LastRuntimeError();
    DeleteFileW(path.c_str());
  }
  return stream;
}

std::error_code SyncAndClose(std::FILE* stream) {
  std::error_code error;
  if (std::fflush(stream) != 0) {
    error = LastRuntimeError();
  } else if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))))) {
    error = LastWindowsError();
  }
  if (std::fclose(stream) != 0 && !error) error = LastRuntimeError();
  return error;
}

std::error_code RenameOver(const fs::path& temporary, const fs::path& target) {
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastWindowsError();
  }
  return {};
}

// The shell wants the full path; a notice it cannot take is of no consequence to the write.
void AnnounceWritten(const fs::path& target, bool created) {
  std::error_code unknown;
  const fs::path full = fs::absolute(target, unknown);
  if (unknown) return;
  SHChangeNotify(created ? SHCNE_CREATE : SHCNE_UPDATEITEM, SHCNF_PATHW | SHCNF_FLUSHNOWAIT,
                 full.c_str(), nullptr);
}

void SyncFolder(const fs::path&) {}

std::optional<FileIdentity> IdentityOfFile(const fs::path& path) {
  // No access asked for: only the file's facts are read, which a program holding the file
  // with share mode 0 does not prevent. FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::uint32_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace orvalen
