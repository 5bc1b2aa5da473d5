// The real file layer: C streams, opened through std::filesystem paths so that UTF-8 names
// work on every platform. How a file is opened, created, brought to the disk and renamed is
// the platform's half (base/open_stream.h); what may be replaced, and under which temporary
// name, is decided here for every platform alike.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/file_system.h"
#include "base/open_stream.h"

namespace orvalen {
namespace {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Temporary names: "~" and four letters or digits drawn at random, in the target's folder.
// No longer than the shortest icon name ("a.ico"), so that a target the system can create
// is never refused because its temporary file's path is too long; drawn from 36^4 (1.7
// million) names, afresh for each attempt, so that temporary files left by killed runs, or
// other programs writing beside us, never block a write. Lower case only: Windows names
// ignore case.
constexpr int kTemporaryNameAttempts = 100;

// Seeded from the system's random source, the process id and the clock, so that two
// programs, or two threads, draw different names even where the random source is weak.
std::mt19937 SeededGenerator() {
  std::random_device device;
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seed{device(), ProcessId(), static_cast<std::uint32_t>(now),
                     static_cast<std::uint32_t>(now >> 32)};
  return std::mt19937(seed);
}

std::string RandomTemporaryName() {
  thread_local std::mt19937 generator = SeededGenerator();
  static constexpr std::string_view kCharacters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
  std::string name = "~";
  for (int i = 0; i < 4; ++i) name += kCharacters[pick(generator)];
  return name;
}

// Symbolic links followed at most, the Linux kernel's own limit.
constexpr int kMaxLinkHops = 40;

// The file that writing `path` replaces: `path` itself, or the file its symbolic links
// lead to, which need not exist yet.
Expected<fs::path, WriteFailure> FollowLinks(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return Unexpected(WriteFailure{WriteStep::CreateTemporary, error});
    path = path.parent_path() / next;
  }
  return Unexpected(WriteFailure{WriteStep::CreateTemporary,
                                 std::make_error_code(std::errc::too_many_symbolic_link_levels)});
}

// True when something other than a regular file stands at the path of `status`: a folder,
// a device, a pipe, a socket.
bool IsSomethingElse(const fs::file_status& status) {
  const fs::file_type type = status.type();
  return type != fs::file_type::not_found && type != fs::file_type::regular &&
         type != fs::file_type::none;  // none: the system could not say
}

// The permission bits the new file takes over from the regular file at `target`; nothing
// when no file is there yet. A failure when something else stands there, or when the
// system cannot say what does.
Expected<std::optional<fs::perms>, WriteFailure> PermissionsToKeep(const fs::path& target) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (IsSomethingElse(status)) return Unexpected(WriteFailure{WriteStep::NotRegularFile, {}});
  if (status.type() == fs::file_type::regular) return std::optional(status.permissions());
  if (status.type() == fs::file_type::none)
    return Unexpected(WriteFailure{WriteStep::CreateTemporary, error});
  return std::optional<fs::perms>();
}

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
    if (written < count && std::ferror(m_stream)) {
      m_failure = {WriteStep::Write, std::error_code(errno, std::generic_category())};
      return std::nullopt;
    }
    if (written < count) m_failure = {WriteStep::Write, {}};
    return written;
  }

  bool Commit() override {
    if (!CommitUnsynced()) return false;
    SyncFolder(m_target.parent_path());
    return true;
  }

  bool CommitDeferringFolder(FolderSyncs& later) override {
    if (!CommitUnsynced()) return false;
    later.Add(m_target.parent_path());
    return true;
  }

  WriteFailure Failure() const override { return m_failure; }

 private:
  // Brings the data to the disk and renames the file over the target; the folder is left
  // to the caller to sync.
  bool CommitUnsynced() {
    if (m_stream == nullptr) return false;
    if (const std::error_code error = SyncAndClose(std::exchange(m_stream, nullptr)))
      return Fail({WriteStep::Flush, error});
    // Looked at again at the last moment: whatever took the target's place since the
    // temporary file was created is replaced only if it is a regular file too.
    std::error_code unknown;
    const fs::file_status status = fs::symlink_status(m_target, unknown);
    if (IsSomethingElse(status)) return Fail({WriteStep::NotRegularFile, {}});
    if (const std::error_code error = RenameOver(m_temporary, m_target))
      return Fail({WriteStep::Replace, error});
    m_temporary.clear();
    AnnounceWritten(m_target, status.type() == fs::file_type::not_found);
    return true;
  }

  bool Fail(const WriteFailure& failure) {
    m_failure = failure;
    Discard();
    return false;
  }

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
  fs::path m_target;  // the file replaced: the one the given path names, past its links
  WriteFailure m_failure;
};

class StdFileSystem final : public FileSystem {
 public:
  explicit StdFileSystem(std::function<std::string()> drawName) : m_drawName(std::move(drawName)) {}

  // A path that the platform cannot take (on Windows, bytes that are not UTF-8 have no
  // UTF-16 form) is a file that cannot be opened or created, never an exception that ends
  // the program.
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    try {
      return Open(path);
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    try {
      return Create(path);
    } catch (const std::system_error& e) {
      return Unexpected(WriteFailure{WriteStep::CreateTemporary, e.code()});
    } catch (const std::bad_alloc&) {
      return Unexpected(WriteFailure{WriteStep::CreateTemporary,
                                     std::make_error_code(std::errc::not_enough_memory)});
    }
  }

  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    try {
      return IdentityOfFile(PathFromUtf8(path));
    } catch (const std::exception&) {
      return std::nullopt;
    }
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
    std::FILE* stream = OpenStream(p);
    if (stream == nullptr) return nullptr;
    return std::make_unique<StdReadableFile>(stream, size);
  }

  Expected<std::unique_ptr<WritableFile>, WriteFailure> Create(const std::string& path) {
    const auto target = FollowLinks(PathFromUtf8(path));
    if (!target) return Unexpected(target.error());
    const auto permissions = PermissionsToKeep(*target);
    if (!permissions) return Unexpected(permissions.error());
    std::error_code error;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      fs::path temporary = fs::path(*target).replace_filename(PathFromUtf8(m_drawName()));
      if (std::FILE* stream = CreateStream(temporary, *permissions, error)) {
        return std::unique_ptr<WritableFile>(
            std::make_unique<StdWritableFile>(stream, std::move(temporary), *target));
      }
      if (error != std::errc::file_exists) break;  // no such folder, no permission
    }
    return Unexpected(WriteFailure{WriteStep::CreateTemporary, error});
  }

  std::function<std::string()> m_drawName;
};

}  // namespace

void FolderSyncs::SyncAll() {
  for (const fs::path& folder : m_folders) SyncFolder(folder);
  m_folders.clear();
}

FileSystem& DefaultFileSystem() {
  static StdFileSystem fileSystem(RandomTemporaryName);
  return fileSystem;
}

bool IsNonFileAt(const std::string& path) {
  const Expected<fs::path, WriteFailure> target = FollowLinks(PathFromUtf8(path));
  if (!target) return false;  // the write itself will say what went wrong
  std::error_code unknown;
  return IsSomethingElse(fs::symlink_status(*target, unknown));
}

std::error_code MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(PathFromUtf8(path), error);
  return error;
}

std::unique_ptr<FileSystem> DiskFileSystemDrawingNames(std::function<std::string()> drawName) {
  return std::make_unique<StdFileSystem>(std::move(drawName));
}

}  // namespace orvalen
