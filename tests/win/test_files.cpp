/*
 * Creates and removes a temporary folder per test, writes files into it through wide-character
 * paths so any Unicode name works, and reads back icon files and the converter's exit status.
 * Paths travel as UTF-8 strings and are widened only at each system call. Icon files are parsed
 * from their raw bytes with a little-endian reader that leaves bounds checks to its callers.
 * RunCommandLineConverter finds orvalen-cli.exe beside the running test program and runs it with
 * the test folder as its current directory.
 */
#include "tests/win/test_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/bmp_fixture.h"
#include "win/framework/scoped_handles.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {

namespace {

// Widens first, so the path reaches the wide API with all its characters rather than going through
// the narrow code page.
std::filesystem::path Native(const std::string& utf8) { return std::filesystem::path(Widen(utf8)); }

// Reads `size` bytes from `at` as a little-endian number, shifting in the highest byte first:
// bytes 34 12 with size 2 give 0x1234. It checks no bounds, so every caller checks the range
// first.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  }
  return value;
}

}  // namespace

TestFolder::TestFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, base);
  // Tries up to 100 names built from the process id and the tick count plus the attempt number.
  // CreateDirectoryW fails on a name that is already taken, so a clash moves on to the next name,
  // and after 100 failures construction throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = std::wstring(base) + L"orvalen-win-" +
                                   std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount() + static_cast<DWORD>(attempt));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      m_path = Narrow(candidate);
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TestFolder::~TestFolder() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::filesystem::remove_all(Native(m_path), error);
}

std::string TestFolder::Write(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const {
  const std::string path = File(name);
  FILE* file = _wfopen(Widen(path).c_str(), L"wb");
  // The file is closed even after a short write, and a failed open, short write or failed close
  // all throw, so a returned path always names a completely written file.
  const bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

std::string TestFolder::WriteBitmap(const std::string& name, int width, int height) const {
  std::vector<std::uint32_t> pixels(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x2060A0);
  // Assumes width and height are both at least 1, since it writes the first pixel unconditionally.
  pixels[0] = 0xFFFFFF;  // the top-left pixel, which the automatic mask makes transparent
  return Write(name, MakeBitmap(width, height, 24, pixels));
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(Native(path), error);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator already leaves out "." and "..", and the sort compares the UTF-8 bytes.
  for (const auto& entry : std::filesystem::directory_iterator(Native(folder))) {
    names.push_back(Narrow(entry.path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<IconEntry> ReadIconEntries(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (FILE* file = _wfopen(Widen(path).c_str(), L"rb")) {
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      bytes.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(file);
  }
  constexpr std::size_t kDirectory = 6;
  constexpr std::size_t kEntry = 16;
  constexpr std::size_t kInfoHeader = 40;
  // Requires the reserved word 0 and type 1, which marks an icon rather than a cursor. A missing
  // or unreadable file gives no bytes and so an empty result.
  if (bytes.size() < kDirectory || Little(bytes, 0, 2) != 0 || Little(bytes, 2, 2) != 1) {
    return {};
  }
  const std::size_t count = Little(bytes, 4, 2);
  std::vector<IconEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectory + i * kEntry;
    // Any entry or image header that would run past the end of the file makes the whole result
    // empty rather than partial.
    if (at > bytes.size() || kEntry > bytes.size() - at) {
      return {};
    }
    const std::size_t offset = Little(bytes, at + 12, 4);
    if (offset > bytes.size() || kInfoHeader > bytes.size() - offset) {
      return {};
    }
    // Width comes from the header at offset 4 and bit count from offset 14. Height comes from
    // offset 8 and is halved because it counts both colour and mask rows, so a stored 64 gives 32.
    entries.push_back({static_cast<int>(Little(bytes, offset + 4, 4)),
                       static_cast<int>(Little(bytes, offset + 8, 4)) / 2,
                       static_cast<int>(Little(bytes, offset + 14, 2))});
  }
  return entries;
}

std::wstring ProgramPath(const wchar_t* name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path = self;
  // Keeps everything up to and including the last backslash, which is the folder of the running
  // program.
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

unsigned long RunCommandLineConverter(const std::wstring& arguments, const std::string& folder) {
  // The program path is quoted so spaces in it survive. CreateProcessW needs a writable command
  // line, hence command.data() on a non-const string.
  std::wstring command = L"\"" + ProgramPath(L"orvalen-cli.exe") + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      Widen(folder).c_str(), &startup, &process)) {
    ADD_FAILURE() << "cannot start orvalen-cli.exe, error " << GetLastError();
    // A program that cannot be started reports exit code 1, the same as a failed run.
    return 1;
  }
  const KernelHandle thread(process.hThread);
  const KernelHandle program(process.hProcess);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "orvalen-cli.exe did not end";
    TerminateProcess(process.hProcess, 1);
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return exitCode;
}

}  // namespace orvalen::test
