// A file layer for tests that can be told to fail or to write short at a chosen write, so
// that every failure path of a writer can be proven. Files go into memory, or through to
// a real file layer when one is given. Each fault has its own reason, so that a test can
// see it carried up to the writer's result.
#pragma once

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace orvalen::test {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Fault { None, FailCreate, FailWrite, ShortWrite, FailCommit };

  // What the file layer says about each fault.
  static WriteFailure FailureOf(Fault fault) {
    switch (fault) {
      case Fault::FailCreate:
        return {WriteStep::CreateTemporary, std::make_error_code(std::errc::permission_denied)};
      case Fault::FailWrite:
        return {WriteStep::Write, std::make_error_code(std::errc::no_space_on_device)};
      case Fault::ShortWrite: return {WriteStep::Write, {}};
      case Fault::FailCommit: return {WriteStep::Flush, std::make_error_code(std::errc::io_error)};
      case Fault::None: break;
    }
    return {};
  }

  explicit FaultyFileSystem(FileSystem* passThrough = nullptr) : m_passThrough(passThrough) {}

  // The fault strikes at the write numbered `atWrite` (0 = the first write of a file).
  void Inject(Fault fault, int atWrite = 0) {
    m_fault = fault;
    m_atWrite = atWrite;
  }

  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    return m_passThrough ? m_passThrough->OpenRead(path) : nullptr;
  }
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override;
  // A file kept in memory is known by its path.
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    if (m_passThrough) return m_passThrough->IdentityOf(path);
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return FileIdentity{0, static_cast<std::uint64_t>(std::distance(files.begin(), it)) + 1};
  }

  // Files committed into memory so far, by path.
  std::map<std::string, std::vector<std::uint8_t>> files;

 private:
  class File;
  FileSystem* m_passThrough;
  Fault m_fault = Fault::None;
  int m_atWrite = 0;
};

class FaultyFileSystem::File : public WritableFile {
 public:
  File(FaultyFileSystem& owner, std::string path, std::unique_ptr<WritableFile> real)
      : m_owner(owner), m_path(std::move(path)), m_real(std::move(real)) {}

  std::optional<std::size_t> Write(const void* data, std::size_t count) override {
    if (m_writes++ == m_owner.m_atWrite) {
      if (m_owner.m_fault == Fault::FailWrite || m_owner.m_fault == Fault::ShortWrite)
        m_injected = FailureOf(m_owner.m_fault);
      if (m_owner.m_fault == Fault::FailWrite) return std::nullopt;
      if (m_owner.m_fault == Fault::ShortWrite && count > 0) count -= 1;
    }
    if (m_real) return m_real->Write(data, count);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_content.insert(m_content.end(), bytes, bytes + count);
    return count;
  }

  bool Commit() override {
    if (m_owner.m_fault == Fault::FailCommit) {
      m_injected = FailureOf(Fault::FailCommit);
      return false;
    }
    if (m_real) return m_real->Commit();
    m_owner.files[m_path] = m_content;
    return true;
  }

  WriteFailure Failure() const override {
    if (m_injected) return *m_injected;
    return m_real ? m_real->Failure() : WriteFailure{};
  }

 private:
  FaultyFileSystem& m_owner;
  std::string m_path;
  std::unique_ptr<WritableFile> m_real;
  std::vector<std::uint8_t> m_content;
  int m_writes = 0;
  std::optional<WriteFailure> m_injected;  // the fault that struck, if one did
};

inline Expected<std::unique_ptr<WritableFile>, WriteFailure> FaultyFileSystem::CreateReplacing(
    const std::string& path) {
  if (m_fault == Fault::FailCreate) return Unexpected(FailureOf(Fault::FailCreate));
  std::unique_ptr<WritableFile> real;
  if (m_passThrough) {
    auto created = m_passThrough->CreateReplacing(path);
    if (!created) return Unexpected(created.error());
    real = std::move(*created);
  }
  return std::unique_ptr<WritableFile>(std::make_unique<File>(*this, path, std::move(real)));
}

}  // namespace orvalen::test
