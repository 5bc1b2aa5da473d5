// The engine object's reads of bitmap files: the reader's result, or its error shown as
// the user's message with the path as caption.
#include <new>

#include "convert/error_texts.h"
#include "convert/icon_builder.h"

namespace orvalen {
namespace {

// Runs `read`, which opens and closes the file; on failure shows its message and gives
// nothing. Running out of memory anywhere in the read is the allocation message.
template <class Read>
auto Shown(MessageHost& host, const std::string& path, Read read)
    -> std::optional<std::decay_t<decltype(*read())>> {
  ReadError error = ReadError::Allocation;
  try {
    auto result = read();
    if (result) return std::move(*result);
    error = result.error();
  } catch (const std::bad_alloc&) {
  }
  host.Show(MessageOf(error), path, MessageKind::Plain);
  return std::nullopt;
}

}  // namespace

std::unique_ptr<PackedDib> CIconBuilder::LoadBitmapFile(const std::string& path) {
  auto dib = Shown(m_host, path, [&] { return ReadBitmapFile(m_files, path); });
  if (!dib) return nullptr;
  return std::move(*dib);
}

std::unique_ptr<PackedDib> CIconBuilder::LoadBitmapPixels(const std::string& path,
                                                          const PixelSelector& select) {
  auto dib = Shown(m_host, path, [&] { return ReadBitmapPixels(m_files, path, select); });
  if (!dib) return nullptr;
  return std::move(*dib);
}

std::optional<BitmapInfoHeader> CIconBuilder::CheckBitmapFile(const std::string& path) {
  return Shown(m_host, path, [&] { return CheckBitmapHeaders(m_files, path); });
}

}  // namespace orvalen
