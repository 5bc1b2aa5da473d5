// The small file layer the engine reads and writes through. Paths are UTF-8 everywhere;
// the default layer turns them into the platform's own form. Tests substitute layers that
// fail or write short on purpose.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "base/expected.h"

namespace orvalen {

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `count` bytes; returns how many arrived (fewer at the end of the file),
  // or nothing on a read error.
  virtual std::optional<std::size_t> Read(void* buffer, std::size_t count) = 0;
  // Moves to `offset` from the start of the file; false on failure.
  virtual bool Seek(std::uint64_t offset) = 0;
  // The file's size in bytes when it was opened.
  virtual std::uint64_t Size() const = 0;
};

// The step at which replacing a file failed. Whatever the step, the file that was at the
// target is left as it was and no temporary file remains.
enum class WriteStep {
  NotRegularFile,   // a folder, device, pipe or socket is at the target: nothing was written
  CreateTemporary,  // the temporary file could not be created beside the target
  Write,            // writing the temporary file failed
  Flush,            // its data could not be brought to the disk
  Replace,          // it could not be renamed over the target
};

// Why replacing a file failed: the step, and the system's reason (errno on POSIX,
// GetLastError on Windows, compared portably as `reason == std::errc::permission_denied`).
// The reason is empty where the system gave none: a target that is not a regular file, a
// write that came back short.
struct WriteFailure {
  WriteStep step = WriteStep::CreateTemporary;
  std::error_code reason;

  friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
};

// Which file a path names, whatever the path: the device and the file's number on it (POSIX:
// st_dev and st_ino; Windows: the volume's serial number and the file index). Paths of one
// identity are one file: a hard link, or a symbolic link to it, is that file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The folders in which a run of writes has renamed files into place without bringing the
// folder itself to the disk yet (WritableFile::CommitDeferringFolder): each is synced once,
// by SyncAll or at the latest when this ends, however many files it received.
class FolderSyncs {
 public:
  FolderSyncs() = default;
  ~FolderSyncs() { SyncAll(); }
  FolderSyncs(const FolderSyncs&) = delete;
  FolderSyncs& operator=(const FolderSyncs&) = delete;

  void Add(const std::filesystem::path& folder) { m_folders.insert(folder); }
  // Brings each folder's entries to the disk, and forgets them.
  void SyncAll();

 private:
  std::set<std::filesystem::path> m_folders;
};

// A file being written under a temporary name beside its target. Nothing appears at the
// target until Commit succeeds; a file destroyed uncommitted leaves no trace.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes `count` bytes; returns how many were written, or nothing on a write error.
  virtual std::optional<std::size_t> Write(const void* data, std::size_t count) = 0;
  // Brings the file to the disk, closes it and renames it over the target. False when any
  // of that fails; the temporary file is then gone and the target as it was.
  virtual bool Commit() = 0;
  // As Commit, but the rename is brought to the disk only when `later` syncs the folder,
  // with the other files of the run: a run of many files in one folder then syncs it once.
  // The data is on the disk before the rename all the same, so a power cut before the
  // folder's sync leaves the old file or the new one, each whole. A file layer that has no
  // folder to sync commits as Commit does.
  virtual bool CommitDeferringFolder(FolderSyncs& later) {
    static_cast<void>(later);
    return Commit();
  }
  // Why the last Write or Commit failed, or came back short.
  virtual WriteFailure Failure() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file for reading; null when it cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;
  // Starts writing a file that will replace `path` on Commit, or says why it cannot: the
  // target is not a regular file, or the temporary file cannot be created (no such folder,
  // no permission).
  virtual Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) = 0;
  // The identity of the file at `path`, past its symbolic links; nothing when no file is
  // there, or the system cannot say.
  virtual std::optional<FileIdentity> IdentityOf(const std::string& path) = 0;
};

// The real file system of this machine. Writing through it replaces only a regular file, or
// creates a new one; a symbolic link is followed, and the file it names is replaced in its
// own folder. The replaced file's permission bits are kept (POSIX), and the data reaches the
// disk before the rename, so that a power cut leaves the old file or the new one.
FileSystem& DefaultFileSystem();

// Whether something other than a regular file stands at `path`, its symbolic links followed:
// a folder, a device, a pipe, a socket. What DefaultFileSystem refuses to replace, asked
// before anything is made for that path.
bool IsNonFileAt(const std::string& path);

// Makes the folder at `path` and every folder above it that is missing, as `mkdir -p` does;
// a folder already there is no error. The system's reason when it cannot (a file stands in
// the way, no permission).
std::error_code MakeFolders(const std::string& path);

// The same file layer, drawing its temporary names from `drawName` (each draw one name, with
// no folder) in place of the random ones: for tests that must make a name be taken.
std::unique_ptr<FileSystem> DiskFileSystemDrawingNames(std::function<std::string()> drawName);

}  // namespace orvalen
