#include "win/codecs/wic_picture.h"

#include <wincodec.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

#include "win/codecs/com_ref.h"
#include "win/codecs/file_stream.h"
#include "win/codecs/jpeg_header.h"

namespace orvalen {

namespace {

std::uint64_t RowBytes(const PictureFacts& facts) { return std::uint64_t{facts.width} * 4; }

// How the stored pixels turn upright: the upright picture's pixel (x, y) is the stored
// one at (x, y), or at (y, x) when the axes swap, each counted from the far side when
// mirrored.
struct Orientation {
  bool swapAxes = false;
  bool mirrorX = false;  // the stored column counts from the right
  bool mirrorY = false;  // the stored row counts from the bottom
};

// EXIF orientations 1 to 8; any other value is taken as 1.
Orientation OrientationOf(unsigned exif) {
  static constexpr Orientation kOrientations[] = {
      {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
      {true, false, false},  {true, false, true},  {true, true, true},  {true, true, false},
  };
  return exif >= 1 && exif <= 8 ? kOrientations[exif - 1] : Orientation{};
}

// The frame being read, with what it was opened from.
struct OpenFrame {
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
};

// A failure of the decoder while it reads the file: the file ends early or cannot be read.
bool IsReadFailure(HRESULT result) {
  return result == WINCODEC_ERR_STREAMREAD || result == WINCODEC_ERR_STREAMNOTAVAILABLE ||
         result == STG_E_READFAULT || result == HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) ||
         result == WINCODEC_ERR_BADIMAGE;
}

PictureError ErrorOf(HRESULT result, PictureError otherwise) {
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  return IsReadFailure(result) ? PictureError::Read : otherwise;
}

// The picture's file, shared by the decoders of its passes, one after the other.
class SharedFile final : public ReadableFile {
 public:
  explicit SharedFile(std::shared_ptr<ReadableFile> file) : m_file(std::move(file)) {}
  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    return m_file->Read(buffer, count);
  }
  bool Seek(std::uint64_t offset) override { return m_file->Seek(offset); }
  std::uint64_t Size() const override { return m_file->Size(); }

 private:
  std::shared_ptr<ReadableFile> m_file;
};

// Opens the file's first frame, from the file's start. The decoder reads the file through
// the engine's file layer.
Expected<OpenFrame, PictureError> OpenFirstFrame(const std::shared_ptr<ReadableFile>& file) {
  if (!file->Seek(0)) return Unexpected(PictureError::Read);
  ComRef<IStream> stream;
  *stream.Receive() = NewFileStream(std::make_unique<SharedFile>(file));
  OpenFrame open;
  HRESULT result =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(open.factory.Receive()));
  if (FAILED(result)) return Unexpected(ErrorOf(result, PictureError::NotPicture));
  result = open.factory->CreateDecoderFromStream(
      stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, open.decoder.Receive());
  if (FAILED(result)) return Unexpected(ErrorOf(result, PictureError::NotPicture));
  result = open.decoder->GetFrame(0, open.frame.Receive());
  if (FAILED(result)) return Unexpected(ErrorOf(result, PictureError::NotPicture));
  return open;
}

// The EXIF orientation that a TIFF frame's metadata states, 1 when it states none. (A
// JPEG's is read from its markers: ReadJpegHeader.)
unsigned TiffOrientation(IWICBitmapFrameDecode& frame) {
  ComRef<IWICMetadataQueryReader> metadata;
  if (FAILED(frame.GetMetadataQueryReader(metadata.Receive()))) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  unsigned orientation = 1;
  if (SUCCEEDED(metadata->GetMetadataByName(L"/ifd/{ushort=274}", &value)) && value.vt == VT_UI2) {
    orientation = value.uiVal;
  }
  PropVariantClear(&value);
  return orientation;
}

// Bits per pixel of the frame as stored, and whether its format can carry transparency.
void StoredFormat(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame, PictureFacts& facts) {
  WICPixelFormatGUID format{};
  ComRef<IWICComponentInfo> component;
  ComRef<IWICPixelFormatInfo2> info;
  UINT bits = 0;
  if (FAILED(frame.GetPixelFormat(&format)) ||
      FAILED(factory.CreateComponentInfo(format, component.Receive())) ||
      FAILED(component->QueryInterface(IID_IWICPixelFormatInfo2,
                                       reinterpret_cast<void**>(info.Receive()))) ||
      FAILED(info->GetBitsPerPixel(&bits))) {
    bits = 32;
  }
  facts.bitCount = static_cast<std::uint16_t>(std::min<UINT>(bits, 0xFFFF));
  BOOL transparency = FALSE;
  // A GIF's transparent colour is an entry of its palette, which no format flag tells.
  facts.mayHaveAlpha =
      facts.format == PictureFormat::Gif ||
      (info && SUCCEEDED(info->SupportsTransparency(&transparency)) && transparency != FALSE);
}

class WicPicture final : public PictureSource {
 public:
  WicPicture(std::shared_ptr<ReadableFile> file, const PictureFacts& facts, Orientation orientation,
             const PictureBudget& budget)
      : m_file(std::move(file)), m_facts(facts), m_orientation(orientation), m_budget(budget) {}

  const PictureFacts& Facts() const override { return m_facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    const ComApartment com;
    auto open = OpenFirstFrame(m_file);
    if (!open) return open.error();
    ComRef<IWICBitmapSource> pixels;
    HRESULT result =
        WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, open->frame.Get(), pixels.Receive());
    if (FAILED(result)) return ErrorOf(result, PictureError::NotPicture);
    UINT storedWidth = 0, storedHeight = 0;
    if (FAILED(pixels->GetSize(&storedWidth, &storedHeight)) ||
        storedWidth != (m_orientation.swapAxes ? m_facts.height : m_facts.width) ||
        storedHeight != (m_orientation.swapAxes ? m_facts.width : m_facts.height)) {
      return PictureError::Read;  // the file changed since its facts were read
    }
    return ReadBands(*pixels.Get(), visit, stop);
  }

 private:
  // The upright rows in bands: each band is one rectangle of stored pixels (rows, or
  // columns when the axes swap), as many as half the budget's bytes hold.
  std::optional<PictureError> ReadBands(IWICBitmapSource& pixels, const RowVisitor& visit,
                                        std::stop_token stop) {
    const std::uint32_t width = m_facts.width, height = m_facts.height;
    const std::uint32_t storedWidth = m_orientation.swapAxes ? height : width;
    const std::uint32_t storedHeight = m_orientation.swapAxes ? width : height;
    const std::uint64_t rowBytes = RowBytes(m_facts);
    // Half the budget's bytes, and no more than one call can copy.
    const std::uint64_t bandBytes = std::min<std::uint64_t>(m_budget.bytesHeld / 2, 0x7FFFFFFF);
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, bandBytes / rowBytes);
    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> band;
    for (std::uint32_t first = 0; first < height;) {
      const auto rows =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(bandRows, height - first));
      // The stored lines that hold upright rows first .. first + rows - 1.
      const bool mirrorLines =
          m_orientation.swapAxes ? m_orientation.mirrorX : m_orientation.mirrorY;
      const std::uint32_t lineCount = m_orientation.swapAxes ? storedWidth : storedHeight;
      const std::uint32_t firstLine = mirrorLines ? lineCount - first - rows : first;
      WICRect rect = m_orientation.swapAxes
                         ? WICRect{static_cast<INT>(firstLine), 0, static_cast<INT>(rows),
                                   static_cast<INT>(storedHeight)}
                         : WICRect{0, static_cast<INT>(firstLine), static_cast<INT>(storedWidth),
                                   static_cast<INT>(rows)};
      const std::uint64_t stride = std::uint64_t{static_cast<std::uint32_t>(rect.Width)} * 4;
      band.resize(rowBytes * rows);
      const HRESULT result = pixels.CopyPixels(&rect, static_cast<UINT>(stride),
                                               static_cast<UINT>(band.size()), band.data());
      if (FAILED(result)) return ErrorOf(result, PictureError::Read);
      for (std::uint32_t y = first; y < first + rows; ++y) {
        if (stop.stop_requested()) return PictureError::Stopped;
        for (std::uint32_t x = 0; x < width; ++x) {
          std::uint32_t sx = m_orientation.swapAxes ? y : x;
          std::uint32_t sy = m_orientation.swapAxes ? x : y;
          if (m_orientation.mirrorX) sx = storedWidth - 1 - sx;
          if (m_orientation.mirrorY) sy = storedHeight - 1 - sy;
          const std::uint8_t* bgra = band.data() +
                                     (sy - static_cast<std::uint32_t>(rect.Y)) * stride +
                                     std::uint64_t{sx - static_cast<std::uint32_t>(rect.X)} * 4;
          std::uint8_t* rgba = row.data() + std::uint64_t{x} * 4;
          rgba[0] = bgra[2];
          rgba[1] = bgra[1];
          rgba[2] = bgra[0];
          rgba[3] = bgra[3];
        }
        if (!visit(y, row)) return std::nullopt;
      }
      first += rows;
    }
    return std::nullopt;
  }

  std::shared_ptr<ReadableFile> m_file;
  PictureFacts m_facts;
  Orientation m_orientation;
  PictureBudget m_budget;
};

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// What the file is, told by its first bytes, and for a JPEG what its markers say.
struct FileStart {
  PictureFormat format;
  std::optional<JpegHeader> jpeg;
};

Expected<FileStart, PictureError> ReadFileStart(ReadableFile& file) {
  if (!file.Seek(0)) return Unexpected(PictureError::Read);
  std::uint8_t first[8] = {};
  const std::optional<std::size_t> got = file.Read(first, sizeof first);
  if (!got) return Unexpected(PictureError::Read);
  const std::optional<PictureFormat> format = WicFormatOf({first, *got});
  if (!format) return Unexpected(PictureError::NotPicture);
  if (*format != PictureFormat::Jpeg) return FileStart{*format, std::nullopt};
  const std::optional<JpegHeader> jpeg = ReadJpegHeader(file);
  if (!jpeg || jpeg->width == 0 || jpeg->height == 0) return Unexpected(PictureError::NotPicture);
  return FileStart{*format, jpeg};
}

bool PassesBudget(std::uint64_t width, std::uint64_t height, const PictureBudget& budget) {
  // The smallest band: one stored line beside the upright row it makes, each as long as
  // the upright row, which is at most as long as the longer side.
  return width * height > budget.pixelsWorked || std::max(width, height) * 4 > budget.bytesHeld / 2;
}

}  // namespace

std::optional<PictureFormat> WicFormatOf(std::span<const std::uint8_t> firstBytes) {
  if (StartsWith(firstBytes, {0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (StartsWith(firstBytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
      StartsWith(firstBytes, {'G', 'I', 'F', '8', '9', 'a'})) {
    return PictureFormat::Gif;
  }
  if (StartsWith(firstBytes, {'I', 'I', 42, 0}) || StartsWith(firstBytes, {'M', 'M', 0, 42})) {
    return PictureFormat::Tiff;
  }
  return std::nullopt;
}

Expected<std::unique_ptr<PictureSource>, PictureError> OpenWicPicture(FileSystem& files,
                                                                      const std::string& path,
                                                                      const PictureBudget& budget) {
  std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (file == nullptr) return Unexpected(PictureError::Open);
  return OpenWicPicture(std::move(file), budget);
}

Expected<std::unique_ptr<PictureSource>, PictureError> OpenWicPicture(
    std::unique_ptr<ReadableFile> opened, const PictureBudget& budget) {
  const std::shared_ptr<ReadableFile> file = std::move(opened);
  const auto start = ReadFileStart(*file);
  if (!start) return Unexpected(start.error());
  // A JPEG too large is refused before the codec sees it.
  if (start->jpeg && PassesBudget(start->jpeg->width, start->jpeg->height, budget))
    return Unexpected(PictureError::TooLarge);
  const ComApartment com;
  auto open = OpenFirstFrame(file);
  if (!open) return Unexpected(open.error());
  UINT storedWidth = 0, storedHeight = 0;
  const HRESULT result = open->frame->GetSize(&storedWidth, &storedHeight);
  if (FAILED(result)) return Unexpected(ErrorOf(result, PictureError::NotPicture));
  if (storedWidth == 0 || storedHeight == 0) return Unexpected(PictureError::NotPicture);
  if (PassesBudget(storedWidth, storedHeight, budget)) return Unexpected(PictureError::TooLarge);
  PictureFacts facts;
  facts.format = start->format;
  const Orientation orientation =
      OrientationOf(start->jpeg                            ? start->jpeg->orientation
                    : start->format == PictureFormat::Tiff ? TiffOrientation(*open->frame.Get())
                                                           : 1);
  facts.width = orientation.swapAxes ? storedHeight : storedWidth;
  facts.height = orientation.swapAxes ? storedWidth : storedHeight;
  StoredFormat(*open->factory.Get(), *open->frame.Get(), facts);
  return std::unique_ptr<PictureSource>(
      std::make_unique<WicPicture>(file, facts, orientation, budget));
}

}  // namespace orvalen
