// What is kept for the user between runs: the add-images dialog's filter is kept by its
// name, so that a profile written before entries were added to the list opens where it
// should, and a new profile opens on every picture.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/app/user_settings.h"

namespace orvalen {
namespace {

constexpr wchar_t kKey[] = L"Software\\Orvalen";

// The filters' 1-based places in the add-images dialog.
constexpr DWORD kPngFilter = 2;
constexpr DWORD kEveryPictureFilter = 6;
constexpr DWORD kEveryFileFilter = 7;

class UserSettingsTest : public testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
};

TEST_F(UserSettingsTest, TheFilterIsKeptByItsName) {
  EXPECT_EQ(LoadUserSettings().addImagesFilter, kEveryPictureFilter) << "a new profile";
  for (const DWORD filter : {kPngFilter, kEveryFileFilter}) {
    UserSettings settings;
    settings.addImagesFilter = filter;
    SaveUserSettings(settings);
    EXPECT_EQ(LoadUserSettings().addImagesFilter, filter);
  }
}

// A profile of the time when the filter was kept by its number, which now names another
// entry, and a name no entry has: both open on every picture.
TEST_F(UserSettingsTest, AFilterKeptOtherwiseOpensOnEveryPicture) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD oldNumber = 3;
  RegSetValueExW(key, L"AddImagesFilter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&oldNumber),
                 sizeof oldNumber);
  EXPECT_EQ(LoadUserSettings().addImagesFilter, kEveryPictureFilter);
  constexpr wchar_t kUnknown[] = L"TIFF 图像";
  RegSetValueExW(key, L"AddImagesFilterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kUnknown),
                 sizeof kUnknown);
  EXPECT_EQ(LoadUserSettings().addImagesFilter, kEveryPictureFilter);
  RegCloseKey(key);
}

}  // namespace
}  // namespace orvalen
