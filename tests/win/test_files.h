// Files for the Windows tests: a fresh folder per test (UTF-8 paths, any Unicode name),
// bitmaps written into it, and a reader of the icon files the program writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvalen::test {

// A fresh empty folder under the system's temporary folder, removed with its contents when
// the object dies.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "\\" + name; }
  // Writes `bytes` as the file `name` of this folder; returns its full path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  // A small 24-bit bitmap of `width` x `height` in two colours; returns its full path.
  std::string WriteBitmap(const std::string& name, int width, int height) const;

 private:
  std::string m_path;
};

bool FileExists(const std::string& path);
// The names of the files in a folder, without "." and "..", sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// One image of an icon file as its directory and its own header give it.
struct IconEntry {
  int width;
  int height;  // the picture's: half the header's
  int bitCount;
  bool operator==(const IconEntry&) const = default;
};

// The images of an icon file; empty when the file cannot be read as one.
std::vector<IconEntry> ReadIconEntries(const std::string& path);

// The path of a program built beside this test program (orvalen.exe, orvalen-cli.exe).
std::wstring ProgramPath(const wchar_t* name = L"orvalen.exe");

// Runs orvalen-cli.exe with `arguments` in `folder`, as a user runs it, and gives its exit
// code; a failure of the test when it cannot be started or does not end within 30 seconds.
unsigned long RunCommandLineConverter(const std::wstring& arguments, const std::string& folder);

}  // namespace orvalen::test
