#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

  // A file that was not a font is read again once it has changed.
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma.ttf", FontsFolder() + "/broken.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);
  EXPECT_EQ(ApplicationFontFamily(FontsFolder() + "/broken.ttf"), "Loma");
}

// The newest face fontconfig has from an application font file (a file replaced and added
// again keeps its old faces too); null when it has none from there.
FcPattern* NewestApplicationFace(const std::string& file) {
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = fonts ? fonts->nfont - 1 : -1; i >= 0; --i) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch && file == reinterpret_cast<char*>(path)) {
      return fonts->fonts[i];
    }
  }
  return nullptr;
}

std::string FamilyOf(const FcPattern* face) {
  FcChar8* family = nullptr;
  if (!face || FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch) return "";
  return reinterpret_cast<char*>(family);
}

int WeightOf(const FcPattern* face) {
  int weight = -1;
  if (face) FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
  return weight;
}

std::string CacheFile() { return testsupport::SessionDir() + "/drive_c/Windows/FontCache/installed-fonts.list"; }

std::string VersionFields(const std::string& file) {
  struct stat info;
  EXPECT_EQ(stat(file.c_str(), &info), 0);
  return std::to_string(info.st_size) + "\t" + std::to_string(info.st_mtim.tv_sec) + "\t" +
         std::to_string(info.st_mtim.tv_nsec);
}

// What an earlier start kept of a file is taken as it is while the file stays as it was; a file
// rewritten in place is read again.
TEST(InstalledFonts, AFileIsTakenFromTheCacheUntilItIsRewritten) {
  const std::string font = FontsFolder() + "/LomaN.ttf";
  std::filesystem::create_directories(FontsFolder());
  std::filesystem::create_directories(std::filesystem::path(CacheFile()).parent_path());
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma.ttf", font);
  testsupport::WriteFileBytes(CacheFile(), "file\t" + font + "\t" + VersionFields(font) + "\nface\tKept From Before:file=" +
                                               font + ":index=0\n");

  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);
  EXPECT_EQ(FamilyOf(NewestApplicationFace(font)), "Kept From Before");

  std::ifstream bold("/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf", std::ios::binary);
  std::ofstream(font, std::ios::binary | std::ios::trunc) << bold.rdbuf();
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 1);
  EXPECT_EQ(FamilyOf(NewestApplicationFace(font)), "Loma");
  EXPECT_GE(WeightOf(NewestApplicationFace(font)), FC_WEIGHT_BOLD);
  EXPECT_NE(testsupport::FileBytes(CacheFile()).find("file\t" + font + "\t" + VersionFields(font) + "\n"),
            std::string::npos);
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 0);
}

// A file that is a font the system knows takes the system's faces and is kept as such; another
// font is scanned and its faces kept, for the next start.
TEST(InstalledFonts, WhatAFileHoldsIsKeptForTheNextStart) {
  std::filesystem::create_directories(FontsFolder());
  const std::string known = FontsFolder() + "/LomaB.ttf";
  const std::string other = FontsFolder() + "/Other.ttf";
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf", known);
  // The same font with one checksum in its table directory changed: not the system's file.
  std::string changed = testsupport::FileBytes("/usr/share/fonts/truetype/tlwg/Loma.ttf");
  changed[12 + 4] = static_cast<char>(changed[12 + 4] ^ 1);
  testsupport::WriteFileBytes(other, changed);

  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 2);
  EXPECT_EQ(FamilyOf(NewestApplicationFace(known)), "Loma");
  EXPECT_GE(WeightOf(NewestApplicationFace(known)), FC_WEIGHT_BOLD);
  EXPECT_EQ(FamilyOf(NewestApplicationFace(other)), "Loma");
  EXPECT_LT(WeightOf(NewestApplicationFace(other)), FC_WEIGHT_BOLD);

  const std::string cache = testsupport::FileBytes(CacheFile());
  EXPECT_NE(cache.find("file\t" + known + "\t" + VersionFields(known) + "\nsame\t/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf\t"),
            std::string::npos);
  EXPECT_NE(cache.find("file\t" + other + "\t" + VersionFields(other) + "\nface\tLoma:"), std::string::npos);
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
