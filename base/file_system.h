// The small file layer the engine reads and writes through. Paths are UTF-8 everywhere;
// the default layer turns them into the platform's own form. Tests substitute layers that
// fail or write short on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

// A file being written under a temporary name beside its target. Nothing appears at the
// target until Commit succeeds; a file destroyed uncommitted leaves no trace.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes `count` bytes; returns how many were written, or nothing on a write error.
  virtual std::optional<std::size_t> Write(const void* data, std::size_t count) = 0;
  // Flushes, closes and renames the file into place, replacing an existing file of that
  // name. False when any of that fails; the temporary file is then gone.
  virtual bool Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file for reading; null when it cannot be opened.
  virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;
  // Starts writing a file that will replace `path` on Commit; null when the temporary
  // file cannot be created (no such folder, no permission).
  virtual std::unique_ptr<WritableFile> CreateReplacing(const std::string& path) = 0;
};

// The real file system of this machine.
FileSystem& DefaultFileSystem();

}  // namespace orvalen
