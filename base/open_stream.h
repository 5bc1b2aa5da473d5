// How the file layer opens, creates, syncs and renames files: the part of it that each
// platform does its own way (win/platform on Windows, posix/ elsewhere). Failures carry the
// system's reason as a std::error_code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/file_system.h"

namespace orvalen {

// Opens an existing file to read. On Windows no other program may open the file while we
// hold it (share mode 0), so nobody changes a bitmap while it is read. Null when the file
// cannot be opened.
std::FILE* OpenStream(const std::filesystem::path& path);

// Moves the stream to `offset` bytes from the start, past 2 GiB too.
bool SeekStream(std::FILE* stream, std::uint64_t offset);

// Creates the file `path` to write; an existing file of that name is left alone and gives
// std::errc::file_exists. On POSIX the file gets exactly the permission bits `permissions`,
// or, without them, those of any new file (0666 less the umask); on Windows no other
// program may open it while we hold it. Null, with the system's reason in `error`, when it
// cannot be created.
std::FILE* CreateStream(const std::filesystem::path& path,
                        std::optional<std::filesystem::perms> permissions, std::error_code& error);

// Brings all that was written to `stream` to the disk (fsync, FlushFileBuffers) and closes
// it, whatever happens. The system's reason when any of that fails.
std::error_code SyncAndClose(std::FILE* stream);

// Renames `temporary` over `target`, replacing the file there. On Windows the rename itself
// reaches the disk before this returns (MOVEFILE_WRITE_THROUGH); on POSIX it does when its
// folder is synced (SyncFolder). The system's reason when the rename fails; `target` is then
// as it was.
std::error_code RenameOver(const std::filesystem::path& temporary,
                           const std::filesystem::path& target);

// Tells the system's file browser that `target` has just been created (`created`) or
// replaced, so that a folder it shows displays the new file, its icon included, without
// being refreshed by hand: SHChangeNotify on Windows, nothing elsewhere (file browsers
// there watch their folders themselves).
void AnnounceWritten(const std::filesystem::path& target, bool created);

// Brings the entries of `folder` (empty: the current folder) to the disk, so that a rename in
// it survives a power cut; nothing to do on Windows, whose renames are written through. The
// renamed file is in place by then, so a folder that cannot be synced (some file systems
// refuse) is not a failure of the write: the old file is gone either way.
void SyncFolder(const std::filesystem::path& folder);

// The identity of the file at `path`, past its symbolic links; nothing when there is none or
// the system cannot say.
std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& path);

// This process's id, mixed into the temporary names so that two programs writing into
// one folder at once draw different names.
std::uint32_t ProcessId();

}  // namespace orvalen
