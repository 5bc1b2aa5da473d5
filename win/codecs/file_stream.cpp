/*
 * Adapts a ReadableFile to the IStream that the imaging codecs read from. FileStream owns the file
 * and keeps its own position, seeking the file to that position before each read. It serves reads,
 * seeks and its size, and refuses writes and resizing. Its reference count starts at one for the
 * caller of NewFileStream, and the last Release deletes it.
 */
#include "win/codecs/file_stream.h"

#include <atomic>
#include <cstring>

namespace orvalen {

namespace {

// Only what a decoder asks of a stream: reading, seeking and its size. Writing and the
// rest are refused.
class FileStream final : public IStream {
 public:
  explicit FileStream(std::unique_ptr<ReadableFile> file) : m_file(std::move(file)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // All three interfaces are served by this one object, and each successful query adds a
    // reference that the caller must release.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) ||
        IsEqualIID(id, IID_IStream)) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    // The destructor is private, so the object can end only here, once the count reaches zero.
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    // These are the bytes left after the position, or zero once the position lies at or past the
    // end. With a 100-byte file at position 90, a read of 20 asks the file for 10, moves to 100,
    // reports 10 and returns S_FALSE.
    const std::uint64_t left = m_position < m_file->Size() ? m_file->Size() - m_position : 0;
    const ULONG wanted = static_cast<ULONG>(std::min<std::uint64_t>(count, left));
    if (wanted > 0 && !m_file->Seek(m_position)) return STG_E_READFAULT;
    const std::optional<std::size_t> got = wanted > 0 ? m_file->Read(buffer, wanted) : 0;
    if (!got) return STG_E_READFAULT;
    m_position += *got;
    if (read != nullptr) *read = static_cast<ULONG>(*got);
    // A read of zero bytes touches no file and returns S_OK.
    return *got == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override {
    std::int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: break;
      case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(m_position); break;
      case STREAM_SEEK_END: base = static_cast<std::int64_t>(m_file->Size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // A position before the start is refused; one past the end reads nothing.
    if (move.QuadPart < -base) return STG_E_INVALIDFUNCTION;
    // Once the refusal above has passed, base plus move is at least zero: from position 10, a move
    // of -10 lands on 0.
    m_position = static_cast<std::uint64_t>(base + move.QuadPart);
    if (position != nullptr) position->QuadPart = m_position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    // The structure is zeroed first, so its name pointer is null and the caller has nothing to
    // free.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_file->Size();
    stat->grfMode = STGM_READ;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    if (clone != nullptr) *clone = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~FileStream() = default;

  std::unique_ptr<ReadableFile> m_file;
  std::uint64_t m_position = 0;
  std::atomic<ULONG> m_references{1};
};

}  // namespace

IStream* NewFileStream(std::unique_ptr<ReadableFile> file) {
  return new FileStream(std::move(file));
}

}  // namespace orvalen
