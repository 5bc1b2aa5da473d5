// Reads a DIALOGEX template from this module's resources, so tests can compare ids, sizes,
// styles, texts and order with what the resource compiler actually produced.
#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvalen::test {

// A text or class field of a template: a string, or a resource ordinal.
struct NameOrOrdinal {
  std::wstring name;
  int ordinal = -1;  // -1 when the field is a string (or empty)
  bool operator==(const NameOrOrdinal&) const = default;
};

struct TemplateControl {
  int id;
  std::wstring windowClass;  // in capitals ("BUTTON", "STATIC", "SYSLISTVIEW32")
  NameOrOrdinal text;
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
  bool operator==(const TemplateControl&) const = default;
};

struct DialogTemplate {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  NameOrOrdinal menu;
  std::wstring caption;
  WORD pointSize;
  std::wstring face;
  std::vector<TemplateControl> controls;
};

// Readable failure messages.
void PrintTo(const NameOrOrdinal& field, std::ostream* out);
void PrintTo(const TemplateControl& control, std::ostream* out);

// Null when the resource is missing, is not a DIALOGEX, or ends before its fields do.
std::optional<DialogTemplate> LoadDialogTemplate(int id);

}  // namespace orvalen::test
