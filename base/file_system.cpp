// The real file layer: standard C streams, opened through std::filesystem paths so that
// UTF-8 names work on every platform (wide calls of the C run time on Windows).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/file_system.h"
#include "base/open_stream.h"

namespace orvalen {
namespace {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The temporary file for `target`: a short fixed prefix and a small counter in the
// target's folder, no longer than the shortest icon name ("a.ico"), so that a target the
// system can create is never refused because its temporary file's path is too long.
fs::path TemporaryPath(const fs::path& target, int counter) {
  return fs::path(target).replace_filename("~ov" + std::to_string(counter));
}
constexpr int kTemporaryNames = 16;

class StdReadableFile final : public ReadableFile {
 public:
  StdReadableFile(std::FILE* stream, std::uint64_t size) : m_stream(stream), m_size(size) {}
  ~StdReadableFile() override { std::fclose(m_stream); }
  StdReadableFile(const StdReadableFile&) = delete;
  StdReadableFile& operator=(const StdReadableFile&) = delete;

  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    const std::size_t got = std::fread(buffer, 1, count, m_stream);
    if (got < count && std::ferror(m_stream)) return std::nullopt;
    return got;
  }
  bool Seek(std::uint64_t offset) override { return SeekStream(m_stream, offset); }
  std::uint64_t Size() const override { return m_size; }

 private:
  std::FILE* m_stream;
  std::uint64_t m_size;
};

class StdWritableFile final : public WritableFile {
 public:
  StdWritableFile(std::FILE* stream, fs::path temporary, fs::path target)
      : m_stream(stream), m_temporary(std::move(temporary)), m_target(std::move(target)) {}
  ~StdWritableFile() override { Discard(); }
  StdWritableFile(const StdWritableFile&) = delete;
  StdWritableFile& operator=(const StdWritableFile&) = delete;

  std::optional<std::size_t> Write(const void* data, std::size_t count) override {
    if (m_stream == nullptr) return std::nullopt;
    const std::size_t written = std::fwrite(data, 1, count, m_stream);
    if (written < count && std::ferror(m_stream)) return std::nullopt;
    return written;
  }

  bool Commit() override {
    if (m_stream == nullptr) return false;
    const bool flushed = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    std::error_code ec;
    if (flushed && closed) {
      fs::rename(m_temporary, m_target, ec);
      if (!ec) {
        m_temporary.clear();
        return true;
      }
    }
    Discard();
    return false;
  }

 private:
  void Discard() {
    if (m_stream != nullptr) {
      std::fclose(m_stream);
      m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
      std::error_code ec;
      fs::remove(m_temporary, ec);
      m_temporary.clear();
    }
  }

  std::FILE* m_stream;
  fs::path m_temporary;
  fs::path m_target;
};

// Runs `open`; a path that the platform cannot take (on Windows, bytes that are not UTF-8
// have no UTF-16 form) is a file that cannot be opened, never an exception that ends the
// program.
template <class Open>
auto Guarded(Open open) -> decltype(open()) {
  try {
    return open();
  } catch (const std::exception&) {
    return nullptr;
  }
}

class StdFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    return Guarded([&] { return Open(path); });
  }

  std::unique_ptr<WritableFile> CreateReplacing(const std::string& path) override {
    return Guarded([&] { return Create(path); });
  }

 private:
  static std::unique_ptr<ReadableFile> Open(const std::string& path) {
    const fs::path p = PathFromUtf8(path);
    std::error_code ec;
    // Folders, devices and pipes are not bitmaps: they are refused as files that cannot
    // be opened, as the Windows file call does for a folder.
    if (!fs::is_regular_file(p, ec)) return nullptr;
    const std::uint64_t size = fs::file_size(p, ec);
    if (ec) return nullptr;
    std::FILE* stream = OpenStream(p, false);
    if (stream == nullptr) return nullptr;
    return std::make_unique<StdReadableFile>(stream, size);
  }

  static std::unique_ptr<WritableFile> Create(const std::string& path) {
    const fs::path target = PathFromUtf8(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) return nullptr;
    for (int counter = 0; counter < kTemporaryNames; ++counter) {
      fs::path temporary = TemporaryPath(target, counter);
      if (std::FILE* stream = OpenStream(temporary, true)) {
        return std::make_unique<StdWritableFile>(stream, std::move(temporary), target);
      }
      if (!fs::exists(temporary, ec)) return nullptr;  // no such folder, no permission
    }
    return nullptr;  // every name taken
  }
};

}  // namespace

FileSystem& DefaultFileSystem() {
  static StdFileSystem fileSystem;
  return fileSystem;
}

}  // namespace orvalen
