#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi/installed_fonts.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

constexpr const wchar_t* kFontsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::string FontsFolder() { return testsupport::SessionDir() + "/drive_c/Windows/Fonts"; }

void Register(const wchar_t* valueName, const std::wstring& file) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The family fontconfig reads from an application font file, "" when it has none from there.
std::string ApplicationFontFamily(const std::string& file) {
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* path = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch || file != reinterpret_cast<char*>(path)) {
      continue;
    }
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) return reinterpret_cast<char*>(family);
  }
  return "";
}

TEST(InstalledFonts, FontsInTheFontsFolderReachFontconfigOncePerVersion) {
  std::filesystem::create_directories(FontsFolder());
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma.ttf", FontsFolder() + "/LomaN.ttf");
  testsupport::WriteFileBytes(FontsFolder() + "/broken.ttf", "not a font");
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);
  EXPECT_EQ(ApplicationFontFamily(FontsFolder() + "/LomaN.ttf"), "Loma");
  EXPECT_EQ(ApplicationFontFamily(FontsFolder() + "/broken.ttf"), "");
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 0);

  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf", FontsFolder() + "/LomaN.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);  // a replaced file is read again
}

// The weight fontconfig took for an application font file, -1 when it has none from there.
int ApplicationFontWeight(const std::string& file) {
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* path = nullptr;
    int weight = -1;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch && file == reinterpret_cast<char*>(path) &&
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight) == FcResultMatch) {
      return weight;
    }
  }
  return -1;
}

TEST(InstalledFonts, TheFolderIsReadThroughItsOwnCacheWhichAFontReplacedInPlaceMakesStale) {
  const std::string cacheFolder = testsupport::SessionDir() + "/drive_c/Windows/FontCache";
  std::filesystem::create_directories(FontsFolder());
  std::filesystem::create_directories(cacheFolder);
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf", FontsFolder() + "/LomaN.ttf");
  // An earlier start scanned the folder and kept the scan in the cache folder.
  FcConfig* earlier = FcConfigCreate();
  const std::string xml = "<fontconfig><cachedir>" + cacheFolder + "</cachedir></fontconfig>";
  ASSERT_TRUE(FcConfigParseAndLoadFromMemory(earlier, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
  FcCache* scanned = FcDirCacheRead(reinterpret_cast<const FcChar8*>(FontsFolder().c_str()), FcTrue, earlier);
  ASSERT_NE(scanned, nullptr);
  FcDirCacheUnload(scanned);
  FcConfigDestroy(earlier);
  ASSERT_FALSE(std::filesystem::is_empty(cacheFolder));
  // The file is then rewritten in place with another face: the folder itself does not change.
  std::ifstream regular("/usr/share/fonts/truetype/tlwg/Loma.ttf", std::ios::binary);
  std::ofstream(FontsFolder() + "/LomaN.ttf", std::ios::binary | std::ios::trunc) << regular.rdbuf();

  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);
  EXPECT_LT(ApplicationFontWeight(FontsFolder() + "/LomaN.ttf"), FC_WEIGHT_BOLD);
  EXPECT_GE(ApplicationFontWeight(FontsFolder() + "/LomaN.ttf"), FC_WEIGHT_REGULAR - 5);
  EXPECT_TRUE(std::filesystem::exists(cacheFolder + "/installed-fonts.list"));
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 0);
}

TEST(InstalledFonts, AFaceNameLeadsToTheFileItIsRegisteredWith) {
  std::filesystem::create_directories(FontsFolder());
  testsupport::WriteFileBytes(FontsFolder() + "/SourceHanSansCNRegular.ttf", "font");
  testsupport::WriteFileBytes(FontsFolder() + "/Other.otf", "font");
  Register(L"思源黑体 CN Regular (TrueType)", L"SourceHanSansCNRegular.ttf");
  Register(L"Other (OpenType)", L"Other.otf");
  Register(L"Gone (TrueType)", L"Gone.ttf");

  EXPECT_EQ(platform::InstalledFontFileForFace(L"思源黑体 CN Regular"),
            FontsFolder() + "/SourceHanSansCNRegular.ttf");
  EXPECT_EQ(platform::InstalledFontFileForFace(L"Other"), FontsFolder() + "/Other.otf");
  EXPECT_EQ(platform::InstalledFontFileForFace(L"Gone"), "");
  EXPECT_EQ(platform::InstalledFontFileForFace(L"Unknown"), "");
}

}  // namespace
