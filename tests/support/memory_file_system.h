// A file layer held in memory: files to read are given as bytes by path, files written
// are kept by path once committed. Nothing touches the disk, so fuzz targets and tests
// that count memory see only what the engine itself does.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/span_file.h"

namespace orvalen::test {

class MemoryFileSystem : public FileSystem {
 public:
  // Makes `bytes` readable at `path`. The bytes are not copied: they must outlive every
  // file opened on them.
  void AddFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    m_readable[path] = bytes;
  }

  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    const auto it = m_readable.find(path);
    if (it == m_readable.end()) return nullptr;
    return std::make_unique<SpanFile>(it->second);
  }

  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    return std::unique_ptr<WritableFile>(std::make_unique<Writer>(*this, path));
  }

  // A file here is known by its path: each path that holds a file has a number of its own.
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    if (!m_readable.contains(path) && !written.contains(path)) return std::nullopt;
    const auto [it, added] = m_numbers.try_emplace(path, m_numbers.size() + 1);
    return FileIdentity{0, it->second};
  }

  // Files committed so far, by path.
  std::map<std::string, std::vector<std::uint8_t>> written;

 private:
  class Writer final : public WritableFile {
   public:
    Writer(MemoryFileSystem& owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}
    std::optional<std::size_t> Write(const void* data, std::size_t count) override {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      m_content.insert(m_content.end(), bytes, bytes + count);
      return count;
    }
    bool Commit() override {
      m_owner.written[m_path] = std::move(m_content);
      return true;
    }
    WriteFailure Failure() const override { return {}; }  // it never fails

   private:
    MemoryFileSystem& m_owner;
    std::string m_path;
    std::vector<std::uint8_t> m_content;
  };

  std::map<std::string, std::span<const std::uint8_t>> m_readable;
  std::map<std::string, std::uint64_t> m_numbers;
};

}  // namespace orvalen::test
