/*
 * Loads and stores the user's settings as values of one registry key under HKEY_CURRENT_USER. Key
 * wraps that key and reads numbers and texts, turning any missing or mistyped value into nothing.
 * LoadUserSettings starts from the defaults and replaces a field only with a stored value that
 * passes its range check. SaveUserSettings writes every field back. The add-images filter is kept
 * by its entry's name, taken from the filter list of texts.h, so its 1-based index is worked out
 * again on each load.
 */
#include "win/app/user_settings.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string_view>
#include <vector>

#include "win/app/texts.h"
#include "win/framework/wide_text.h"

namespace orvalen {

namespace {

constexpr wchar_t kKey[] = L"Software\\Orvalen";

// The add-images filters' names, in the dialog's order: each entry's text before its
// patterns ("所有图像" of "所有图像 (*.bmp;...)"). The choice is kept by name, so that it
// survives entries added to the list.
std::vector<std::wstring> FilterNames() {
  std::vector<std::wstring> names;
  // The list is pairs of texts, each ended by a null; a second null ends it.
  for (const wchar_t* entry = texts::kAddImagesFilter; *entry != L'\0';) {
    const std::wstring_view text = entry;
    // A text with no " (" is kept whole, since find gives npos and substr then takes everything.
    names.emplace_back(text.substr(0, text.find(L" (")));
    entry += text.size() + 1;         // the pattern
    entry += std::wcslen(entry) + 1;  // the next text
  }
  return names;
}

// The 1-based index of the filter named `name`; nothing when there is none.
std::optional<DWORD> FilterIndexOf(std::wstring_view name) {
  const std::vector<std::wstring> names = FilterNames();
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  // The position plus one, because the dialog numbers its filters from 1: in the list of texts.h,
  // 所有图像 is entry 6.
  return static_cast<DWORD>(found - names.begin() + 1);
}

class Key {
 public:
  // Reading only opens the key, so loading a new profile creates nothing, while writing creates
  // the key when it is missing. On any failure the handle stays null, IsOpen is false and every
  // read gives nothing.
  explicit Key(bool writing) {
    const LSTATUS status = writing
                               ? RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0,
                                                 KEY_SET_VALUE, nullptr, &m_key, nullptr)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &m_key);
    if (status != ERROR_SUCCESS) m_key = nullptr;
  }
  ~Key() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool IsOpen() const { return m_key != nullptr; }

  std::optional<DWORD> Number(const wchar_t* name) const {
    // A value that is not a REG_DWORD, or one too large for four bytes so that the query fails,
    // reads as nothing.
    DWORD value = 0, size = sizeof value, type = 0;
    if (m_key == nullptr ||
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
      return std::nullopt;
    }
    return value;
  }
  // A number below `limit`, else `fallback`.
  template <typename T>
  T Choice(const wchar_t* name, DWORD limit, T fallback) const {
    const std::optional<DWORD> value = Number(name);
    // Choice(L"Preset", 3, …) keeps a stored 2, but turns a stored 3 into the fallback.
    return value && *value < limit ? static_cast<T>(*value) : fallback;
  }
  std::optional<std::wstring> Text(const wchar_t* name) const {
    wchar_t value[1024];
    // A string longer than this buffer makes the query fail and reads as nothing. The stored text
    // need not end with a null, so its length is bounded by the bytes returned.
    DWORD size = sizeof value, type = 0;
    if (m_key == nullptr ||
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::nullopt;
    }
    return std::wstring(value, wcsnlen(value, size / sizeof(wchar_t)));
  }

  void SetNumber(const wchar_t* name, DWORD value) const {
    // The status of RegSetValueExW is dropped, so a failed write is silent.
    RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  void SetText(const wchar_t* name, const std::wstring& value) const {
    RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY m_key = nullptr;
};

// A colour number as typed: at most three digits.
std::string ColorText(const Key& key, const wchar_t* name, const std::string& fallback) {
  const std::optional<std::wstring> text = key.Text(name);
  // Only one to three ASCII digits pass: "12" is kept, while "", "1234" and "-5" give the
  // fallback.
  if (!text || text->empty() || text->size() > 3) return fallback;
  for (const wchar_t c : *text) {
    if (c < L'0' || c > L'9') return fallback;
  }
  return Narrow(*text);
}

}  // namespace

UserSettings LoadUserSettings() {
  UserSettings settings;
  // This is set before the key is opened, so a profile with no key still gets the 所有图像 entry (6),
  // or entry 1 if that name is gone.
  settings.addImagesFilter = FilterIndexOf(L"所有图像").value_or(1);
  const Key key(false);
  if (!key.IsOpen()) return settings;
  ModernControls& modern = settings.modern;
  modern.preset = key.Choice(L"Preset", 3, modern.preset);
  if (const std::optional<DWORD> sizes = key.Number(L"Sizes")) {
    // Bit i of Sizes is check box i. A stored 5 (binary 101) turns on boxes 0 and 2 and turns off
    // every other box; bits past the last box are ignored.
    for (std::size_t i = 0; i < modern.sizes.size(); ++i) modern.sizes[i] = (*sizes >> i) & 1;
  }
  modern.depth = key.Choice(L"Depth", kModernDepths.size(), modern.depth);
  modern.fit = key.Choice(L"Fit", kModernFits.size(), modern.fit);
  modern.filter = key.Choice(L"Filter", kModernFilters.size(), modern.filter);
  // The default goes through Choice as 1 or 0, and only a stored 1 turns PNG on.
  modern.pngFor256 = key.Choice(L"Png", 2, modern.pngFor256 ? 1u : 0u) == 1;
  modern.transparency = key.Choice(L"Transparency", 3, modern.transparency);
  modern.redText = ColorText(key, L"Red", modern.redText);
  modern.greenText = ColorText(key, L"Green", modern.greenText);
  modern.blueText = ColorText(key, L"Blue", modern.blueText);
  modern.tolerance = key.Choice(L"Tolerance", 256, modern.tolerance);
  modern.marginPercent =
      key.Choice(L"Margin", IconRecipe::kMaxMarginPercent + 1, modern.marginPercent);
  settings.preview.ground = key.Choice(L"PreviewGround", 3, settings.preview.ground);
  settings.preview.zoom = key.Choice(L"PreviewZoom", 4, settings.preview.zoom);
  if (const std::optional<std::wstring> name = key.Text(L"AddImagesFilterName")) {
    // A stored name that matches no entry keeps the index chosen above.
    settings.addImagesFilter = FilterIndexOf(*name).value_or(settings.addImagesFilter);
  }
  settings.addImagesFolder = key.Text(L"AddImagesFolder").value_or(L"");
  return settings;
}

void SaveUserSettings(const UserSettings& settings) {
  const Key key(true);
  if (!key.IsOpen()) return;
  const ModernControls& modern = settings.modern;
  DWORD sizes = 0;
  // This is the inverse of the load: box i sets bit i, so boxes 0 and 2 store 5.
  for (std::size_t i = 0; i < modern.sizes.size(); ++i) sizes |= DWORD{modern.sizes[i]} << i;
  key.SetNumber(L"Preset", static_cast<DWORD>(modern.preset));
  key.SetNumber(L"Sizes", sizes);
  key.SetNumber(L"Depth", static_cast<DWORD>(modern.depth));
  key.SetNumber(L"Fit", static_cast<DWORD>(modern.fit));
  key.SetNumber(L"Filter", static_cast<DWORD>(modern.filter));
  key.SetNumber(L"Png", modern.pngFor256 ? 1 : 0);
  key.SetNumber(L"Transparency", static_cast<DWORD>(modern.transparency));
  key.SetText(L"Red", Widen(modern.redText));
  key.SetText(L"Green", Widen(modern.greenText));
  key.SetText(L"Blue", Widen(modern.blueText));
  key.SetNumber(L"Tolerance", modern.tolerance);
  key.SetNumber(L"Margin", modern.marginPercent);
  key.SetNumber(L"PreviewGround", static_cast<DWORD>(settings.preview.ground));
  key.SetNumber(L"PreviewZoom", static_cast<DWORD>(settings.preview.zoom));
  const std::vector<std::wstring> filters = FilterNames();
  // An index outside 1 to the number of entries writes no name, which leaves any earlier stored
  // name in place.
  if (settings.addImagesFilter >= 1 && settings.addImagesFilter <= filters.size()) {
    key.SetText(L"AddImagesFilterName", filters[settings.addImagesFilter - 1]);
  }
  key.SetText(L"AddImagesFolder", settings.addImagesFolder);
}

}  // namespace orvalen
