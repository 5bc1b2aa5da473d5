/*
 * Builds test bitmaps byte by byte, and gives tests scratch folders and file access. MakeBitmap
 * chains MakeTable, MakeRows and MakeBmp. MakeBmp places the table and stored rows after a 14-byte
 * file header and the info header, and derives the offsets and sizes it writes from their lengths.
 * TempDir creates a folder with a random name under the system temporary path and removes it, with
 * everything in it, when destroyed.
 */
#include "tests/support/bmp_fixture.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "base/byte_order.h"

namespace orvalen::test {

std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
  // A header size below 40 still reserves a 40-byte block, while biSize records the size as given,
  // so a test can write a short biSize.
  const std::uint32_t headerBlock = s.headerSize < 40 ? 40 : s.headerSize;
  // Example: a 40-byte header and a two-entry table (8 bytes) with no gap put the rows at 14 + 40
  // + 8 = 62.
  const std::uint32_t offBits =
      14 + headerBlock + static_cast<std::uint32_t>(s.table.size()) + s.gapBeforeRows;
  std::vector<std::uint8_t> out(offBits, 0);
  out[0] = 'B';
  out[1] = 'M';
  // bfSize covers the header part and the rows that are appended at the end.
  StoreU32(&out[2], static_cast<std::uint32_t>(offBits + s.rows.size()));
  StoreU32(&out[10], s.offBitsZero ? 0 : offBits);
  BitmapInfoHeader h;
  h.biSize = s.headerSize;
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = s.planes;
  h.biBitCount = s.bitCount;
  h.biCompression = s.compression;
  // biSizeImage is the length of the rows unless a test asks for 0.
  h.biSizeImage = s.sizeImageZero ? 0 : static_cast<std::uint32_t>(s.rows.size());
  h.biClrUsed = s.clrUsed;
  WriteInfoHeader(&out[14], h);
  std::copy(s.table.begin(), s.table.end(), out.begin() + 14 + headerBlock);
  out.insert(out.end(), s.rows.begin(), s.rows.end());
  return out;
}

std::vector<std::uint8_t> MakeRows(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                   const std::vector<std::uint32_t>& px) {
  // A negative height means top-down rows; its magnitude is the row count.
  const std::int32_t rowsCount = height < 0 ? -height : height;
  // Example: width 3 at 4 bits needs 12 bits, padded to (12 + 31) / 32 * 4 = 4 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  if (px.size() != static_cast<std::size_t>(width) * rowsCount)
    throw std::invalid_argument("pixel count");
  std::vector<std::uint8_t> rows(stride * rowsCount, 0);
  for (std::int32_t y = 0; y < rowsCount; ++y) {
    // Top-down files store input row y at position y, and bottom-up files reverse the order.
    const std::int32_t stored = height < 0 ? y : rowsCount - 1 - y;
    std::uint8_t* row = rows.data() + stride * stored;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t v = px[static_cast<std::size_t>(y) * width + x];
      switch (bitCount) {
        // The buffer starts zeroed, so OR-ing each index into place is enough; the leftmost pixel
        // takes the highest bits.
        case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(v); break;
        case 16: StoreU16(row + 2 * x, static_cast<std::uint16_t>(v)); break;
        case 24:
          // File order is blue, green, red, taken from the low, middle and high bytes of
          // 0x0RRGGBB.
          row[3 * x] = static_cast<std::uint8_t>(v);
          row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
          break;
        case 32: StoreU32(row + 4 * x, v); break;
        default: throw std::invalid_argument("bit count");
      }
    }
  }
  return rows;
}

std::vector<std::uint8_t> MakeTable(const std::vector<std::uint32_t>& colors) {
  std::vector<std::uint8_t> t;
  for (std::uint32_t c : colors) {
    t.push_back(static_cast<std::uint8_t>(c));
    t.push_back(static_cast<std::uint8_t>(c >> 8));
    t.push_back(static_cast<std::uint8_t>(c >> 16));
    t.push_back(0);
  }
  return t;
}

std::vector<std::uint8_t> MakeBitmap(std::int32_t width, std::int32_t height,
                                     std::uint16_t bitCount, const std::vector<std::uint32_t>& px,
                                     const std::vector<std::uint32_t>& tableColors) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bitCount = bitCount;
  s.table = MakeTable(tableColors);
  // clrUsed stays 0 for a full table of 2^bitCount entries and gives the entry count otherwise;
  // the depth test comes first, so the shift never sees 24 or 32.
  if (bitCount <= 8 && tableColors.size() != (1u << bitCount))
    s.clrUsed = static_cast<std::uint32_t>(tableColors.size());
  s.rows = MakeRows(width, height, bitCount, px);
  return MakeBmp(s);
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so up to 100 random names are
  // tried before giving up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("orvalen-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(candidate)) {
      m_path = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added first so that a folder a test made read-only can still be removed;
  // errors go to ec rather than being thrown from the destructor.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The state is checked after the write, so a failed open and a failed write both raise.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  // Reads every byte up to end of file; the binary mode leaves line endings untouched.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::filesystem::path BmpSuiteDir() {
  const std::filesystem::path dir =
      std::filesystem::path(ORVALEN_SHARED_DIR) / "corpus" / "bmpsuite";
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

}  // namespace orvalen::test
