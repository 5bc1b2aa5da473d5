// How the file layer opens and seeks a C stream: the one part of it that each platform
// does its own way (win/platform on Windows, open_stream_posix.cpp elsewhere).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace orvalen {

// Opens a file to read, or creates a file of a new name to write (an existing file of that
// name is left alone). On Windows no other program may open the file while we hold it
// (share mode 0), so nobody changes a bitmap while it is read or an icon while it is
// written. Null when the file cannot be opened or created.
std::FILE* OpenStream(const std::filesystem::path& path, bool forWriting);

// Moves the stream to `offset` bytes from the start, past 2 GiB too.
bool SeekStream(std::FILE* stream, std::uint64_t offset);

}  // namespace orvalen
