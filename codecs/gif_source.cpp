/*
 * Decodes the first frame of a GIF with giflib and hands it out as RGBA rows the size of the
 * logical screen, with everything outside the frame left transparent. ReadHeader opens the file
 * once to learn the frame, its colours and transparency, check the budget and build the facts. On
 * every ReadRows call, GifSource reopens the file from its start, walks the records to the same
 * frame again and checks that its size still matches. An interlaced frame is gathered whole before
 * any row is given out; otherwise one frame line is decoded per screen row that the frame touches.
 */
#include "codecs/gif_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace orvalen {
namespace {

constexpr int kGraphicsControl = GRAPHICS_EXT_FUNC_CODE;

// The rows of an interlaced frame in the order they are stored: every 8th from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

// giflib's input callback: UserData is the ReadableFile passed to DGifOpen, and a failed read
// reports zero bytes, so giflib sees the data end there.
int ReadFromFile(GifFileType* gif, GifByteType* buffer, int count) {
  auto* file = static_cast<ReadableFile*>(gif->UserData);
  const std::optional<std::size_t> got = file->Read(buffer, static_cast<std::size_t>(count));
  return got ? static_cast<int>(*got) : 0;
}

// A GIF opened with giflib, closed when it goes.
class GifFile {
 public:
  explicit GifFile(ReadableFile& file) : m_gif(DGifOpen(&file, ReadFromFile, &m_openError)) {}
  ~GifFile() {
    int error = 0;
    if (m_gif) DGifCloseFile(m_gif, &error);
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  GifFileType* get() const { return m_gif; }
  // What an error of giflib means for us: a file that ends first, damaged data, or (while
  // the headers are read) no picture.
  PictureError ErrorOf(PictureError otherwise) const {
    // When DGifOpen failed there is no giflib struct to ask, so the code it wrote into m_openError
    // is used.
    const int error = m_gif ? m_gif->Error : m_openError;
    return error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON ? PictureError::Read
                                                                             : otherwise;
  }

 private:
  // Declared before m_gif so that it is initialised first; the other order would let this zero
  // overwrite the code DGifOpen stores here.
  int m_openError = 0;
  GifFileType* m_gif;
};

// The first frame's place and what its pixels mean, from the records before it.
struct FirstFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  std::vector<GifColorType> colors;
};

// Reads the records up to the first frame's descriptor; `gif` is then at its pixels.
Expected<FirstFrame, PictureError> ReadToFirstFrame(const GifFile& file,
                                                    const PictureBudget& budget) {
  GifFileType* gif = file.get();
  FirstFrame frame;
  // Counts every sub-block of every extension before the frame, so a file made of endless
  // extensions stops at chunksWalked.
  std::uint64_t blocks = 0;
  while (true) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR)
      return Unexpected(file.ErrorOf(PictureError::Read));
    if (type == TERMINATE_RECORD_TYPE) return Unexpected(PictureError::NotPicture);
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return Unexpected(file.ErrorOf(PictureError::Read));
      while (block != nullptr) {
        if (++blocks > budget.chunksWalked) return Unexpected(PictureError::TooLarge);
        GraphicsControlBlock control{};
        // block[0] is the sub-block's length, and a Graphics Control block needs four bytes. When
        // several come before the frame, the last one sets the transparent index.
        if (code == kGraphicsControl && block[0] >= 4 &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          frame.transparentIndex = control.TransparentColor;
        // Later sub-blocks of the same extension are walked but never read as a Graphics Control
        // block.
        code = 0;  // only the extension's first block holds its fields
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
          return Unexpected(file.ErrorOf(PictureError::Read));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Unexpected(PictureError::NotPicture);
    if (DGifGetImageDesc(gif) == GIF_ERROR)
      return Unexpected(file.ErrorOf(PictureError::NotPicture));
    const GifImageDesc& desc = gif->Image;
    // A frame's local colour map takes the place of the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || desc.Width <= 0 || desc.Height <= 0)
      return Unexpected(PictureError::NotPicture);
    frame.left = desc.Left, frame.top = desc.Top, frame.width = desc.Width;
    frame.height = desc.Height, frame.interlaced = desc.Interlace;
    frame.colors.assign(map->Colors, map->Colors + map->ColorCount);
    return frame;
  }
}

struct GifHeader {
  PictureFacts facts;
  FirstFrame frame;
};

Expected<GifHeader, PictureError> ReadHeader(ReadableFile& file, const PictureBudget& budget) {
  if (!file.Seek(0)) return Unexpected(PictureError::Read);
  const GifFile gif(file);
  if (!gif.get()) return Unexpected(gif.ErrorOf(PictureError::NotPicture));
  Expected<FirstFrame, PictureError> frame = ReadToFirstFrame(gif, budget);
  if (!frame) return Unexpected(frame.error());
  GifHeader header;
  header.frame = std::move(*frame);
  // A screen that does not hold the frame grows to hold it, as viewers show such files.
  const std::uint32_t width = static_cast<std::uint32_t>(
      std::max(gif.get()->SWidth, header.frame.left + header.frame.width));
  const std::uint32_t height = static_cast<std::uint32_t>(
      std::max(gif.get()->SHeight, header.frame.top + header.frame.height));
  // Bytes held while reading: the whole frame's indices when interlaced, else one frame line, plus
  // one RGBA screen row. A 100×50 interlaced frame on a 120-wide screen holds 5000 + 480 bytes.
  const std::uint64_t frameBytes = std::uint64_t(header.frame.width) * header.frame.height;
  const std::uint64_t held =
      (header.frame.interlaced ? frameBytes : header.frame.width) + std::uint64_t{width} * 4;
  if (std::uint64_t{width} * height > budget.pixelsWorked || held > budget.bytesHeld)
    return Unexpected(PictureError::TooLarge);
  const bool covers = header.frame.left == 0 && header.frame.top == 0 &&
                      static_cast<std::uint32_t>(header.frame.width) == width &&
                      static_cast<std::uint32_t>(header.frame.height) == height;
  // Smallest depth whose colours hold the palette, at most 8: 5 colours give 3 bits, and 1 or 2
  // colours give 1.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(header.frame.colors.size()) && bits < 8) ++bits;
  // The last fact is true when any screen pixel can be transparent: where the frame leaves screen
  // uncovered, or where a transparent index is set.
  header.facts = {PictureFormat::Gif, width, height, static_cast<std::uint16_t>(bits),
                  !covers || header.frame.transparentIndex != NO_TRANSPARENT_COLOR};
  return header;
}

class GifSource final : public PictureSource {
 public:
  GifSource(std::unique_ptr<ReadableFile> file, GifHeader header, const PictureBudget& budget)
      : m_file(std::move(file)), m_header(std::move(header)), m_budget(budget) {}

  const PictureFacts& Facts() const override { return m_header.facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    if (!m_file->Seek(0)) return PictureError::Read;
    const GifFile gif(*m_file);
    if (!gif.get()) return gif.ErrorOf(PictureError::Read);
    Expected<FirstFrame, PictureError> frame = ReadToFirstFrame(gif, m_budget);
    // The header walk already succeeded once, so any failure now other than the budget means the
    // file no longer reads as it did.
    if (!frame) return frame.error() == PictureError::TooLarge ? frame.error() : PictureError::Read;
    const FirstFrame& f = m_header.frame;
    if (frame->width != f.width || frame->height != f.height) return PictureError::Read;
    // An interlaced frame's rows come in four passes: the frame is gathered first.
    const std::size_t frameRows = f.interlaced ? static_cast<std::size_t>(f.height) : 1;
    std::vector<GifPixelType> indices(static_cast<std::size_t>(f.width) * frameRows);
    if (f.interlaced) {
      for (int pass = 0; pass < 4; ++pass) {
        // For a frame 10 rows high, the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3,
        // 5, 7 and 9.
        for (int y = kPassStart[pass]; y < f.height; y += kPassStep[pass]) {
          if (stop.stop_requested()) return PictureError::Stopped;
          if (DGifGetLine(gif.get(), indices.data() + std::size_t(y) * f.width, f.width) ==
              GIF_ERROR)
            return PictureError::Read;
        }
      }
    }
    std::vector<std::uint8_t> row(std::size_t{m_header.facts.width} * 4);
    for (std::uint32_t y = 0; y < m_header.facts.height; ++y) {
      if (stop.stop_requested()) return PictureError::Stopped;
      // Cleared for each row, so screen pixels outside the frame are transparent black.
      std::fill(row.begin(), row.end(), 0);
      const int frameY = static_cast<int>(y) - f.top;
      if (frameY >= 0 && frameY < f.height) {
        GifPixelType* line = indices.data();
        if (f.interlaced) {
          line += std::size_t(frameY) * f.width;
        } else if (DGifGetLine(gif.get(), line, f.width) == GIF_ERROR) {
          return PictureError::Read;
        }
        // The frame's pixels start left pixels, so left × 4 bytes, into the screen row.
        Compose(line, row.data() + std::size_t(f.left) * 4);
      }
      // A visitor that returns false ends the read early without an error.
      if (!visit(y, row)) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  // One row of the frame as RGBA: the transparent index, and an index past the colours,
  // stay transparent.
  void Compose(const GifPixelType* line, std::uint8_t* out) const {
    const FirstFrame& f = m_header.frame;
    for (int x = 0; x < f.width; ++x, out += 4) {
      const int index = line[x];
      // Skipped pixels keep the zeros the row was cleared to.
      if (index == f.transparentIndex || index >= static_cast<int>(f.colors.size())) continue;
      const GifColorType& color = f.colors[static_cast<std::size_t>(index)];
      out[0] = color.Red, out[1] = color.Green, out[2] = color.Blue, out[3] = 255;
    }
  }

  std::unique_ptr<ReadableFile> m_file;
  GifHeader m_header;
  PictureBudget m_budget;
};

}  // namespace

bool HasGifSignature(std::span<const std::uint8_t> start) {
  return start.size() >= 6 && (std::memcmp(start.data(), "GIF87a", 6) == 0 ||
                               std::memcmp(start.data(), "GIF89a", 6) == 0);
}

// A GIF always gives exactly one source, built from a header that has already been read and
// checked.
Expected<PictureSources, PictureError> OpenGifPicture(std::unique_ptr<ReadableFile> file,
                                                      const PictureBudget& budget) {
  Expected<GifHeader, PictureError> header = ReadHeader(*file, budget);
  if (!header) return Unexpected(header.error());
  PictureSources pictures;
  pictures.push_back(std::make_unique<GifSource>(std::move(file), std::move(*header), budget));
  return pictures;
}

}  // namespace orvalen
