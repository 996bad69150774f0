/*
 * Checks how the launcher's four fonts are installed, registered, updated and removed, using a
 * session's own Windows Fonts folder and registry. One index addresses a font in every table: its
 * packaged source, installed file, registry name and face name. InstallLauncherFonts returns 1
 * when all of its work succeeded and 0 when it stopped early, and only a completed run sets the
 * process-wide anti-aliasing flag and font families. Failures are provoked by locking a file,
 * denying registry writes or limiting the file size, and each test needs a start without installed
 * fonts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "base/text_anti_alias.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "platform/gdi/installed_fonts.h"
#include "platform/testing/files.h"
#include "platform/testing/registry.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

// The Debian files the build links in as the four font resources, in table order.
const char* const kPackagedFonts[kLauncherFontCount] = {
    "/usr/share/fonts/truetype/tlwg/Loma.ttf", "/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"};

// The same folder as C:\Windows\Fonts in the LockFile calls, seen from the host's file system.
std::string FontsFolder() { return testsupport::SessionDir() + "/drive_c/Windows/Fonts"; }

std::string InstalledFont(size_t font) {
  return FontsFolder() + "/" + std::filesystem::path(LauncherFontFiles[font]).string();
}

// The registered file name of the font, or "<none>".
std::wstring RegisteredFile(size_t font) {
  // The size goes in as bytes, not characters. RRF_RT_REG_SZ rejects other value types, and
  // RegGetValueW ends the string with a null, so the buffer can be returned as it is.
  wchar_t value[MAX_PATH];
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kFontsRegistryKey, LauncherFontRegistryNames[font], RRF_RT_REG_SZ, nullptr, value,
                   &bytes) != ERROR_SUCCESS) {
    // Covers every failure of the read, not just a missing value.
    return L"<none>";
  }
  return value;
}

class LauncherFontsTest : public testing::Test {
 protected:
  // An install changes these globals, and the tests of a failed start expect them still off and
  // empty, so no test may leave its values to the next.
  void TearDown() override {
    TextRenderOption.Clear();
    TextAntiAlias = false;
    LauncherUiFontFamilies = UiFontFamilies();
  }
};

TEST_F(LauncherFontsTest, AStartWritesTheCarriedFontsIntoTheFontsFolderAndRegistersThem) {
  EXPECT_EQ(InstallLauncherFonts(), 1);
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    const std::string installed = FileBytes(InstalledFont(font));
    // Without this, two reads that both gave nothing would pass the comparison below.
    EXPECT_FALSE(installed.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print whole font files on a mismatch.
    EXPECT_TRUE(installed == FileBytes(kPackagedFonts[font])) << kPackagedFonts[font];
    EXPECT_EQ(RegisteredFile(font), LauncherFontFiles[font]);
  }
  EXPECT_TRUE(TextAntiAlias);
  EXPECT_EQ(LauncherUiFontFamilies.systemFontFamily, L"思源黑体 CN Regular");
  EXPECT_EQ(LauncherUiFontFamilies.systemBoldFontFamily, L"思源黑体 CN Bold");
  // The italic roles have no face of their own and reuse the regular one.
  EXPECT_EQ(LauncherUiFontFamilies.systemItalicFontFamily, L"思源黑体 CN Regular");
  EXPECT_EQ(LauncherUiFontFamilies.buttonFontFamily, L"思源黑体 CN Regular");
  EXPECT_EQ(LauncherUiFontFamilies.buttonBoldFontFamily, L"思源黑体 CN Bold");
  EXPECT_EQ(LauncherUiFontFamilies.buttonItalicFontFamily, L"思源黑体 CN Regular");
}

// The text stack finds the installed files, and each face by the name it was registered with.
TEST_F(LauncherFontsTest, InstalledFontsAreFoundByTheirRegisteredFaceNames) {
  ASSERT_EQ(InstallLauncherFonts(), 1);
  // Has to run between the install and the lookups, and counts one file for each launcher font.
  EXPECT_EQ(platform::AddInstalledFontsToFontconfig(), 4);
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    EXPECT_EQ(platform::InstalledFontFileForFace(LauncherFontNames[font]), InstalledFont(font)) << font;
  }
}

TEST_F(LauncherFontsTest, FontsAlreadyInTheFolderAreLeftAsTheyAreAndRegistered) {
  // Content that is no font shows that the presence of a file, not what it holds, decides whether
  // it is written; registration happens either way.
  for (size_t font = 0; font < kLauncherFontCount; ++font) WriteFileBytes(InstalledFont(font), "a font of another build");
  EXPECT_EQ(InstallLauncherFonts(), 1);
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    EXPECT_EQ(FileBytes(InstalledFont(font)), "a font of another build");
    EXPECT_EQ(RegisteredFile(font), LauncherFontFiles[font]);
  }
}

TEST_F(LauncherFontsTest, TheFirstFontThatCannotBeWrittenStopsTheRest) {
  WriteFileBytes("update/font_update.txt", "[\"LomaN.ttf\"]");
  WriteFileBytes("update/LomaN.ttf", "new Loma");
  // Blocks the font with index 1, so index 0 is already written when the install stops and 2 and 3
  // are never reached.
  platform::testing::LockFile(L"C:\\Windows\\Fonts\\LomaB.ttf");
  EXPECT_EQ(InstallLauncherFonts(), 0);
  platform::testing::UnlockFile(L"C:\\Windows\\Fonts\\LomaB.ttf");

  EXPECT_TRUE(std::filesystem::exists(InstalledFont(0)));
  for (size_t font = 1; font < kLauncherFontCount; ++font) {
    EXPECT_FALSE(std::filesystem::exists(InstalledFont(font))) << font;
    EXPECT_EQ(RegisteredFile(font), L"<none>");
  }
  EXPECT_TRUE(std::filesystem::exists("update/font_update.txt"));  // not applied
  EXPECT_FALSE(TextAntiAlias);
  EXPECT_EQ(LauncherUiFontFamilies.systemFontFamily, L"");
  EXPECT_EQ(LauncherUiFontFamilies.buttonFontFamily, L"");
}

TEST_F(LauncherFontsTest, AFontThatCannotBeRegisteredStopsTheStart) {
  platform::testing::DenyRegistryWrites(true);
  EXPECT_EQ(InstallLauncherFonts(), 0);
  platform::testing::DenyRegistryWrites(false);
  // The file of a font is written before its registration is tried, and a failed registration ends
  // the run before the next font, so exactly the first file exists.
  EXPECT_TRUE(std::filesystem::exists(InstalledFont(0)));
  EXPECT_FALSE(std::filesystem::exists(InstalledFont(1)));
  EXPECT_FALSE(TextAntiAlias);
}

// A write that the file system cuts short (here: a file-size limit below the CJK faces' size)
// leaves no partial font behind, so the next start writes it again.
TEST_F(LauncherFontsTest, AFontWrittenShortIsDeletedAndWrittenAgainByTheNextStart) {
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // SIGXFSZ would end the test process by default; ignored, it lets the write past the limit fail
  // with an error the install can handle.
  sighandler_t previousHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  // 1 << 20 is 1,048,576 bytes: both Loma files fit, the CJK files do not. Only the soft limit is
  // lowered, so it can be raised again without privileges.
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int cutShort = InstallLauncherFonts();
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(cutShort, 0);
  EXPECT_TRUE(std::filesystem::exists(InstalledFont(1)));
  // A partial file must not stay, because a later start keeps whatever file it finds in the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(InstalledFont(2)));
  EXPECT_EQ(RegisteredFile(2), L"<none>");

  EXPECT_EQ(InstallLauncherFonts(), 1);
  EXPECT_TRUE(FileBytes(InstalledFont(2)) == FileBytes(kPackagedFonts[2]));
  EXPECT_TRUE(FileBytes(InstalledFont(3)) == FileBytes(kPackagedFonts[3]));
}

TEST_F(LauncherFontsTest, TheTextRenderingOptionTurnsAntiAliasingOnOnlyWhenSpelledExactly) {
  struct Case {
    const wchar_t* option;  // null: the verb gave none
    bool antiAlias;
  };
  // No option counts as on. The match respects case and length, so "TAA" and "taa " with its
  // trailing space are off. An off row directly follows the on rows, which shows that the install
  // also clears the flag.
  for (const Case& c : {Case{nullptr, true}, Case{L"text_anti_alias", true}, Case{L"taa", true},
                        Case{L"TAA", false}, Case{L"Text_Anti_Alias", false}, Case{L"taa ", false},
                        Case{L"off", false}}) {
    TextRenderOption.Clear();
    if (c.option) TextRenderOption.Set(c.option);
    EXPECT_EQ(InstallLauncherFonts(), 1);
    EXPECT_EQ(TextAntiAlias, c.antiAlias) << (c.option ? c.option : L"(none)");
  }
}

TEST_F(LauncherFontsTest, AStartAppliesFontsWaitingFromALauncherUpdate) {
  // The list is a JSON array of file names that wait beside it in the update folder.
  WriteFileBytes("update/font_update.txt", "[\"LomaB.ttf\"]");
  WriteFileBytes("update/LomaB.ttf", "the updated bold face");
  EXPECT_EQ(InstallLauncherFonts(), 1);
  EXPECT_EQ(FileBytes(InstalledFont(1)), "the updated bold face");
  // The update also leaves a copy in the working directory; the waiting file and the list are both
  // gone afterwards.
  EXPECT_EQ(FileBytes("LomaB.ttf"), "the updated bold face");
  EXPECT_FALSE(std::filesystem::exists("update/LomaB.ttf"));
  EXPECT_FALSE(std::filesystem::exists("update/font_update.txt"));
}

TEST_F(LauncherFontsTest, TheModelInstallsTheFontsAtStart) {
  LauncherData data;
  // Loading the model includes the font installation, so no separate call is needed.
  data.LoadAll();
  for (size_t font = 0; font < kLauncherFontCount; ++font) EXPECT_EQ(RegisteredFile(font), LauncherFontFiles[font]);
  EXPECT_TRUE(TextAntiAlias);
}

TEST_F(LauncherFontsTest, RemovingTakesTheRegistrationsAndFilesAndReportsWhatStays) {
  ASSERT_EQ(InstallLauncherFonts(), 1);
  platform::testing::LockFile(L"C:\\Windows\\Fonts\\SourceHanSansCNBold.ttf");
  std::map<std::wstring, DWORD> failures;
  RemoveLauncherFonts(failures);
  platform::testing::UnlockFile(L"C:\\Windows\\Fonts\\SourceHanSansCNBold.ttf");

  // Failures are keyed by file name and carry the Win32 error. The locked font, index 3, still
  // loses its registration; only its file stays.
  EXPECT_EQ(failures, (std::map<std::wstring, DWORD>{{L"SourceHanSansCNBold.ttf", ERROR_SHARING_VIOLATION}}));
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    EXPECT_EQ(RegisteredFile(font), L"<none>");
    EXPECT_EQ(std::filesystem::exists(InstalledFont(font)), font == 3) << font;
  }

  failures.clear();
  // The remaining file is unlocked by now, while the other files and all registrations are already
  // gone.
  RemoveLauncherFonts(failures);  // nothing left to remove is no failure
  EXPECT_EQ(failures, (std::map<std::wstring, DWORD>{}));
}

// Programs that show a font hold it until they hear that the fonts changed: every top-level
// window is told once the registrations are gone, so the files can go too.
TEST_F(LauncherFontsTest, RemovingTellsEveryTopLevelWindowThatTheFontsChanged) {
  ASSERT_EQ(InstallLauncherFonts(), 1);
  platformtest::LoggingWindowClass windows;
  HWND first = nullptr;
  HWND second = nullptr;
  std::wstring registeredWhenTold;
  windows.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_FONTCHANGE && registeredWhenTold.empty()) registeredWhenTold = RegisteredFile(0);
    return std::nullopt;
  });
  {
    // The windows live on a thread that keeps pumping, so they can answer the broadcast while this
    // one is inside RemoveLauncherFonts. The block ends that thread before the results are read.
    platformtest::PumpingThread pumping([&] {
      first = windows.Create();
      second = windows.Create();
    });
    std::map<std::wstring, DWORD> failures;
    RemoveLauncherFonts(failures);
    // Posted after the broadcast, so handled after it, before the loop ends.
    PostMessageW(first, WM_CLOSE, 0, 0);
    PostMessageW(second, WM_CLOSE, 0, 0);
  }
  const auto fontChanges = [&](HWND window) {
    const std::vector<UINT> got = windows.MessagesOf(window);
    return std::count(got.begin(), got.end(), static_cast<UINT>(WM_FONTCHANGE));
  };
  // One notice for each window, although four fonts were removed.
  EXPECT_EQ(fontChanges(first), 1);
  EXPECT_EQ(fontChanges(second), 1);
  EXPECT_EQ(registeredWhenTold, L"<none>");
}

}  // namespace
