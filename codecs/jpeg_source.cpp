#include "codecs/jpeg_source.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: the codes of libjpeg's messages.
#include <jerror.h>

#include "format/exif_orientation.h"

namespace orvalen {
namespace {

constexpr std::size_t kInputBytes = 64 * 1024;
constexpr std::uint32_t kBandRows = 16;
constexpr std::uint64_t kCoefficientBytes = 64 * sizeof(JCOEF);  // one 8 x 8 block

// libjpeg's error manager, which must not return from error_exit: it jumps back to the
// call that was guarded (Guarded below), past libjpeg's own frames only.
struct ErrorJump {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}
void Silent(j_common_ptr, int) {}

// Feeds libjpeg from the file; a file that ends early, or fails, gets an end-of-image
// marker, as libjpeg's own sources do, and is remembered as cut short.
struct FileInput {
  jpeg_source_mgr manager{};
  ReadableFile* file = nullptr;
  std::vector<JOCTET> buffer = std::vector<JOCTET>(kInputBytes);
  bool cutShort = false;
};

FileInput& InputOf(j_decompress_ptr info) { return *reinterpret_cast<FileInput*>(info->src); }

void StartInput(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr info) {
  FileInput& input = InputOf(info);
  const std::optional<std::size_t> got = input.file->Read(input.buffer.data(), input.buffer.size());
  if (!got || *got == 0) {
    static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
    input.cutShort = true;
    input.manager.next_input_byte = kEnd;
    input.manager.bytes_in_buffer = sizeof kEnd;
    return TRUE;
  }
  input.manager.next_input_byte = input.buffer.data();
  input.manager.bytes_in_buffer = *got;
  return TRUE;
}
void SkipInput(j_decompress_ptr info, long count) {
  FileInput& input = InputOf(info);
  while (count > 0) {
    if (input.manager.bytes_in_buffer == 0) FillInput(info);
    const std::size_t step =
        std::min<std::size_t>(static_cast<std::size_t>(count), input.manager.bytes_in_buffer);
    input.manager.next_input_byte += step;
    input.manager.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
    if (input.cutShort) return;
  }
}
void EndInput(j_decompress_ptr) {}

// One decompression of the file, from its start.
class Decoder {
 public:
  Decoder(ReadableFile& file, std::uint64_t memoryLimit) {
    m_info.err = jpeg_std_error(&m_error.manager);
    m_error.manager.error_exit = JumpOnError;
    m_error.manager.emit_message = Silent;
    m_input.file = &file;
    m_input.manager.init_source = StartInput;
    m_input.manager.fill_input_buffer = FillInput;
    m_input.manager.skip_input_data = SkipInput;
    m_input.manager.resync_to_restart = jpeg_resync_to_restart;
    m_input.manager.term_source = EndInput;
    m_created = Guarded([&] { jpeg_create_decompress(&m_info); });
    if (!m_created) return;
    m_info.src = &m_input.manager;
    m_info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
  }
  ~Decoder() {
    if (m_created) jpeg_destroy_decompress(&m_info);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Runs `call` (libjpeg calls only, no object with a destructor); false when libjpeg
  // failed in it.
  template <class Call>
  bool Guarded(Call&& call) {
    if (setjmp(m_error.jump) != 0) return false;
    call();
    return true;
  }

  bool created() const { return m_created; }
  jpeg_decompress_struct& info() { return m_info; }
  bool cutShort() const { return m_input.cutShort; }
  // The code of libjpeg's last message (a J_MESSAGE_CODE).
  int errorCode() const { return m_error.manager.msg_code; }

 private:
  jpeg_decompress_struct m_info{};
  ErrorJump m_error;
  FileInput m_input;
  bool m_created = false;
};

// What the headers say, and how the picture is read.
struct JpegHeader {
  PictureFacts facts;
  Orientation orientation = Orientation::Stored;
  std::uint32_t storedWidth = 0, storedHeight = 0;
};

// The colour space libjpeg is asked for, from the one the file holds.
std::optional<J_COLOR_SPACE> OutputSpace(J_COLOR_SPACE stored) {
  switch (stored) {
    case JCS_GRAYSCALE: return JCS_GRAYSCALE;
    case JCS_YCbCr:
    case JCS_RGB: return JCS_RGB;
    case JCS_CMYK:
    case JCS_YCCK: return JCS_CMYK;
    default: return std::nullopt;
  }
}

// Reads the headers and asks for the output colour space; the error when they make no
// picture we read.
std::optional<PictureError> ReadHeader(Decoder& decoder) {
  if (!decoder.created()) return PictureError::NotPicture;
  jpeg_decompress_struct& info = decoder.info();
  if (!decoder.Guarded([&] {
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
      })) {
    if (decoder.cutShort()) return PictureError::Read;
    // libjpeg's own limit on a side (65,500 pixels) is a picture too large, not garbage.
    return decoder.errorCode() == JERR_IMAGE_TOO_BIG ? PictureError::TooLarge
                                                     : PictureError::NotPicture;
  }
  const std::optional<J_COLOR_SPACE> space = OutputSpace(info.jpeg_color_space);
  if (!space || info.data_precision != 8) return PictureError::NotPicture;
  info.out_color_space = *space;
  return std::nullopt;
}

// What libjpeg holds while it decodes: every coefficient of a progressive picture, else
// a few rows of blocks of each component.
std::uint64_t DecoderBytes(jpeg_decompress_struct& info) {
  std::uint64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const std::uint64_t blocksAcross = component.width_in_blocks;
    bytes += jpeg_has_multiple_scans(&info)
                 ? blocksAcross * component.height_in_blocks * kCoefficientBytes
                 : blocksAcross * 8 * 8 * static_cast<std::uint64_t>(component.v_samp_factor) * 3;
  }
  return bytes;
}

// The sample of `value` under an ink of `ink`: Adobe writes CMYK inverted.
std::uint8_t Ink(std::uint8_t value, std::uint8_t black, bool inverted) {
  return inverted ? static_cast<std::uint8_t>(value * black / 255)
                  : static_cast<std::uint8_t>((255 - value) * (255 - black) / 255);
}

// One decoded scanline as RGBA.
void ToRgba(const jpeg_decompress_struct& info, const JSAMPLE* in, std::uint8_t* out) {
  for (JDIMENSION x = 0; x < info.output_width; ++x, out += 4) {
    switch (info.out_color_space) {
      case JCS_GRAYSCALE: out[0] = out[1] = out[2] = in[x]; break;
      case JCS_CMYK: {
        const JSAMPLE* p = in + x * 4;
        const bool inverted = info.saw_Adobe_marker;
        out[0] = Ink(p[0], p[3], inverted), out[1] = Ink(p[1], p[3], inverted);
        out[2] = Ink(p[2], p[3], inverted);
        break;
      }
      default: out[0] = in[x * 3], out[1] = in[x * 3 + 1], out[2] = in[x * 3 + 2]; break;
    }
    out[3] = 255;
  }
}

Expected<JpegHeader, PictureError> ReadFacts(ReadableFile& file, const PictureBudget& budget) {
  if (!file.Seek(0)) return Unexpected(PictureError::Read);
  Decoder decoder(file, budget.bytesHeld);
  if (const std::optional<PictureError> error = ReadHeader(decoder)) return Unexpected(*error);
  jpeg_decompress_struct& info = decoder.info();
  JpegHeader header;
  header.storedWidth = info.image_width;
  header.storedHeight = info.image_height;
  const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
  const std::uint64_t bandBytes = std::uint64_t{info.image_width} * (4 + 4) * kBandRows;
  if (pixels > budget.pixelsWorked || DecoderBytes(info) + bandBytes > budget.bytesHeld)
    return Unexpected(PictureError::TooLarge);
  // The first Exif segment that states an orientation (an APP1 may hold XMP instead).
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    header.orientation = ExifOrientation(std::span(marker->data, marker->data_length));
    if (header.orientation != Orientation::Stored) break;
  }
  const bool swap = SwapsSides(header.orientation);
  header.facts = {PictureFormat::Jpeg, swap ? info.image_height : info.image_width,
                  swap ? info.image_width : info.image_height,
                  static_cast<std::uint16_t>(info.num_components * info.data_precision), false};
  return header;
}

class JpegSource final : public PictureSource {
 public:
  JpegSource(std::unique_ptr<ReadableFile> file, JpegHeader header, const PictureBudget& budget)
      : m_file(std::move(file)), m_header(header), m_budget(budget) {}

  const PictureFacts& Facts() const override { return m_header.facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    // Half the budget for the bands of a turned picture, half for the decoder.
    return ReadOrientedRows(
        m_header.orientation, m_header.storedWidth, m_header.storedHeight,
        [&](const RowVisitor& sink) { return ReadStoredRows(sink, stop); }, visit, stop,
        m_budget.bytesHeld / 2);
  }

 private:
  // One pass over the stored rows, top first.
  std::optional<PictureError> ReadStoredRows(const RowVisitor& sink, std::stop_token stop) {
    if (!m_file->Seek(0)) return PictureError::Read;
    Decoder decoder(*m_file, m_budget.bytesHeld);
    if (const std::optional<PictureError> error = ReadHeader(decoder)) return error;
    jpeg_decompress_struct& info = decoder.info();
    if (!decoder.Guarded([&] { jpeg_start_decompress(&info); }))
      return decoder.cutShort() ? PictureError::Read : PictureError::NotPicture;
    if (info.output_width != m_header.storedWidth || info.output_height != m_header.storedHeight)
      return PictureError::Read;  // the file changed since it was opened
    const std::size_t sampleRow = std::size_t{info.output_width} * info.output_components;
    std::vector<JSAMPLE> samples(sampleRow * kBandRows);
    std::vector<JSAMPROW> rows(kBandRows);
    for (std::uint32_t i = 0; i < kBandRows; ++i) rows[i] = samples.data() + sampleRow * i;
    std::vector<std::uint8_t> rgba(std::size_t{info.output_width} * 4);
    while (info.output_scanline < info.output_height) {
      if (stop.stop_requested()) return PictureError::Stopped;
      const std::uint32_t first = info.output_scanline;
      JDIMENSION got = 0;
      if (!decoder.Guarded([&] { got = jpeg_read_scanlines(&info, rows.data(), kBandRows); }))
        return PictureError::Read;
      if (decoder.cutShort()) return PictureError::Read;
      for (JDIMENSION i = 0; i < got; ++i) {
        ToRgba(info, rows[i], rgba.data());
        if (!sink(first + i, rgba)) return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<ReadableFile> m_file;
  JpegHeader m_header;
  PictureBudget m_budget;
};

}  // namespace

bool HasJpegSignature(std::span<const std::uint8_t> start) {
  return start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

Expected<PictureSources, PictureError> OpenJpegPicture(std::unique_ptr<ReadableFile> file,
                                                       const PictureBudget& budget) {
  Expected<JpegHeader, PictureError> header = ReadFacts(*file, budget);
  if (!header) return Unexpected(header.error());
  PictureSources pictures;
  pictures.push_back(std::make_unique<JpegSource>(std::move(file), *header, budget));
  return pictures;
}

}  // namespace orvalen
