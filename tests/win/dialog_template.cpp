/*
 * Parses the DIALOGEX resource with the given id from the running module into a DialogTemplate. A
 * bounds-checked reader walks the header, the optional font block and then each control in order.
 * Its ok flag is sticky: after one failed read every later read yields zero, the control loop
 * stops, and the final check turns the result into nullopt. Control class names are put in
 * capitals so tests compare them without regard to case or ordinal form, and the PrintTo overloads
 * give gtest readable values.
 */
#include "tests/win/dialog_template.h"

#include "win/framework/wide_text.h"

#include <algorithm>
#include <cstring>

namespace orvalen::test {

namespace {

// Reads little-endian fields from a resource, never past its end.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  bool ok() const { return m_ok; }

  template <class T>
  T Read() {
    T value{};
    // The offset is checked before subtracting, so m_size - m_offset cannot wrap; with 3 bytes
    // left a DWORD read fails and returns zero.
    if (m_ok && m_offset <= m_size && sizeof(T) <= m_size - m_offset) {
      std::memcpy(&value, m_data + m_offset, sizeof(T));
      m_offset += sizeof(T);
    } else {
      m_ok = false;
    }
    return value;
  }

  std::wstring ReadString() {
    std::wstring text;
    // The terminating zero is consumed but not stored; at the end of data the partial text is
    // returned and ok() turns false.
    for (WCHAR c = Read<WCHAR>(); m_ok && c != 0; c = Read<WCHAR>()) {
      text.push_back(c);
    }
    return text;
  }

  // A field that is 0xFFFF then an ordinal, or a zero-terminated string.
  NameOrOrdinal ReadNameOrOrdinal() {
    const std::size_t start = m_offset;
    if (Read<WORD>() == 0xFFFF) {
      return {{}, Read<WORD>()};
    }
    // Rewinds so that the WORD just tested becomes the string's first character again.
    m_offset = start;
    return {ReadString(), -1};
  }

  // Rounds up to the next multiple; with boundary 4, offset 13 becomes 16 and 16 stays 16.
  void AlignTo(std::size_t boundary) { m_offset = (m_offset + boundary - 1) / boundary * boundary; }

  void Skip(std::size_t count) {
    // min keeps an offset already past the end from wrapping the subtraction.
    if (count <= m_size - std::min(m_offset, m_size)) {
      m_offset += count;
    } else {
      m_ok = false;
    }
  }

 private:
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
  bool m_ok = true;
};

// Class names compare without case; a predefined class may be stored as an ordinal.
std::wstring ClassName(const NameOrOrdinal& field) {
  switch (field.ordinal) {
    case 0x80: return L"BUTTON";
    case 0x81: return L"EDIT";
    case 0x82: return L"STATIC";
    case 0x83: return L"LISTBOX";
    case 0x84: return L"SCROLLBAR";
    case 0x85: return L"COMBOBOX";
    default: break;
  }
  std::wstring name = field.name;
  // An ordinal not listed above reaches this point with an empty name and stays empty.
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

}  // namespace

void PrintTo(const NameOrOrdinal& field, std::ostream* out) {
  if (field.ordinal >= 0) {
    *out << "#" << field.ordinal;
  } else {
    *out << '"' << Narrow(field.name) << '"';
  }
}

void PrintTo(const TemplateControl& control, std::ostream* out) {
  *out << "{id " << control.id << ", " << Narrow(control.windowClass) << ", ";
  PrintTo(control.text, out);
  *out << ", " << control.x << "," << control.y << " " << control.cx << "x" << control.cy
       << std::hex << ", style 0x" << control.style << ", ex 0x" << control.exStyle << std::dec
       << "}";
}

std::optional<DialogTemplate> LoadDialogTemplate(int id) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  if (resource == nullptr) {
    return std::nullopt;
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  TemplateReader reader(data, SizeofResource(module, resource));
  // A DIALOGEX header starts with version 1 and signature 0xFFFF; a plain DLGTEMPLATE fails this
  // test.
  if (reader.Read<WORD>() != 1 || reader.Read<WORD>() != 0xFFFF) {
    return std::nullopt;  // not a DIALOGEX
  }
  DialogTemplate dialog{};
  reader.Read<DWORD>();  // help id
  dialog.exStyle = reader.Read<DWORD>();
  dialog.style = reader.Read<DWORD>();
  const WORD count = reader.Read<WORD>();
  dialog.x = reader.Read<short>();
  dialog.y = reader.Read<short>();
  dialog.cx = reader.Read<short>();
  dialog.cy = reader.Read<short>();
  dialog.menu = reader.ReadNameOrOrdinal();
  reader.ReadNameOrOrdinal();  // window class
  dialog.caption = reader.ReadString();
  // The font block is present only when one of these style bits is set.
  if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
    dialog.pointSize = reader.Read<WORD>();
    reader.Read<WORD>();  // weight
    reader.Read<BYTE>();  // italic
    reader.Read<BYTE>();  // character set
    dialog.face = reader.ReadString();
  }
  for (WORD i = 0; i < count && reader.ok(); ++i) {
    // Each control item starts on a DWORD boundary.
    reader.AlignTo(4);
    TemplateControl control{};
    reader.Read<DWORD>();  // help id
    control.exStyle = reader.Read<DWORD>();
    control.style = reader.Read<DWORD>();
    control.x = reader.Read<short>();
    control.y = reader.Read<short>();
    control.cx = reader.Read<short>();
    control.cy = reader.Read<short>();
    control.id = static_cast<int>(reader.Read<DWORD>());
    control.windowClass = ClassName(reader.ReadNameOrOrdinal());
    control.text = reader.ReadNameOrOrdinal();
    // The WORD gives the byte count of creation data, which is skipped rather than stored.
    reader.Skip(reader.Read<WORD>());  // creation data
    dialog.controls.push_back(control);
  }
  if (!reader.ok()) {
    return std::nullopt;
  }
  return dialog;
}

}  // namespace orvalen::test
