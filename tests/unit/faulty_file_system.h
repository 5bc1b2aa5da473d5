// A file layer for tests that writes into memory and can be told to fail or to write
// short at a chosen write, so that every failure path of a writer can be proven.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace orvalen::test {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Fault { None, FailCreate, FailWrite, ShortWrite, FailCommit };

  // The fault strikes at the write numbered `atWrite` (0 = the first write of a file).
  void Inject(Fault fault, int atWrite = 0) {
    m_fault = fault;
    m_atWrite = atWrite;
  }

  std::unique_ptr<ReadableFile> OpenRead(const std::string&) override { return nullptr; }
  std::unique_ptr<WritableFile> CreateReplacing(const std::string& path) override;

  // Files committed so far, by path.
  std::map<std::string, std::vector<std::uint8_t>> files;
  int writesSeen = 0;

 private:
  friend class FaultyWritableFile;
  Fault m_fault = Fault::None;
  int m_atWrite = 0;
};

class FaultyWritableFile : public WritableFile {
 public:
  FaultyWritableFile(FaultyFileSystem& owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}

  std::optional<std::size_t> Write(const void* data, std::size_t count) override {
    const int index = m_owner.writesSeen++;
    if (index == m_owner.m_atWrite) {
      if (m_owner.m_fault == FaultyFileSystem::Fault::FailWrite) return std::nullopt;
      if (m_owner.m_fault == FaultyFileSystem::Fault::ShortWrite && count > 0) count -= 1;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_content.insert(m_content.end(), bytes, bytes + count);
    return count;
  }

  bool Commit() override {
    if (m_owner.m_fault == FaultyFileSystem::Fault::FailCommit) return false;
    m_owner.files[m_path] = m_content;
    return true;
  }

 private:
  FaultyFileSystem& m_owner;
  std::string m_path;
  std::vector<std::uint8_t> m_content;
};

inline std::unique_ptr<WritableFile> FaultyFileSystem::CreateReplacing(const std::string& path) {
  if (m_fault == Fault::FailCreate) return nullptr;
  writesSeen = 0;
  return std::make_unique<FaultyWritableFile>(*this, path);
}

}  // namespace orvalen::test
