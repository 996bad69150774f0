#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "launcher/core/launcher_message.h"
#include "launcher/core/version_map.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shell_output.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Eventually;
using launchertest::LauncherProcess;
using testsupport::FileBytes;
using testsupport::FirstWordOfCommand;
using testsupport::WriteFileBytes;

std::string Md5Sum(const std::string& path) { return FirstWordOfCommand("md5sum '" + path + "'"); }

// The process has ended: it is gone, or only its exit status waits to be collected.
bool ProcessEnded(DWORD pid) {
  const std::string stat = FileBytes("/proc/" + std::to_string(pid) + "/stat");
  const size_t afterName = stat.rfind(") ");
  return afterName == std::string::npos || stat[afterName + 2] == 'Z';
}

// The launcher replaces itself: while the old launcher runs, its temporary copy in replace mode
// waits; once the old one has exited it puts the new build, a browser file and a font in place,
// starts the new launcher and removes itself.
TEST(SelfUpdate, TheReplaceVerbPutsTheNewLauncherInPlaceAndStartsIt) {
  LauncherProcess old;
  HWND oldWindow = launchertest::WaitForLauncherWindow();
  ASSERT_NE(oldWindow, nullptr);

  const std::string build = FileBytes(launchertest::InstallLauncherCopy());
  WriteFileBytes("update/launcher.exe", build + "new build");
  chmod("update/launcher.exe", 0755);
  const std::string newBuild = Md5Sum("update/launcher.exe");
  WriteFileBytes("update/cef_update.txt", R"(["cef\\locales\\en-US.pak"])");
  WriteFileBytes("update/cef/locales/en-US.pak", "new pack");
  WriteFileBytes("update/font_update.txt", R"(["LomaB.ttf"])");
  WriteFileBytes("update/LomaB.ttf", "new bold face");
  fs::copy_file("launcher.exe", "launcher_temp.exe");

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION copy = {};
  std::wstring commandLine = L".\\launcher_temp.exe replace \".\\update\\launcher.exe\" \".\\launcher.exe\" \".\\launcher.exe\"";
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &copy));
  CloseHandle(copy.hThread);
  EXPECT_EQ(WaitForSingleObject(copy.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Md5Sum("launcher.exe"), Md5Sum("launcher_temp.exe"));  // the old launcher still runs

  PostMessageW(oldWindow, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(old.Wait(), 0);
  EXPECT_EQ(WaitForSingleObject(copy.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 1;
  GetExitCodeProcess(copy.hProcess, &exitCode);
  CloseHandle(copy.hProcess);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(fs::exists("launcher_temp.exe"));
  EXPECT_EQ(Md5Sum("launcher.exe"), newBuild);
  EXPECT_EQ(FileBytes("cef/locales/en-US.pak"), "new pack");
  EXPECT_EQ(FileBytes(testsupport::SessionDir() + "/drive_c/Windows/Fonts/LomaB.ttf"), "new bold face");
  // The old launcher's start installed the fonts it carries.
  EXPECT_TRUE(FileBytes(testsupport::SessionDir() + "/drive_c/Windows/Fonts/LomaN.ttf") ==
              FileBytes("/usr/share/fonts/truetype/tlwg/Loma.ttf"));
  EXPECT_FALSE(fs::exists("update/cef_update.txt"));
  EXPECT_FALSE(fs::exists("update/font_update.txt"));

  // The launcher it started is the new build.
  HWND newWindow = launchertest::WaitForLauncherWindow();
  ASSERT_NE(newWindow, nullptr);
  DWORD newProcess = 0;
  GetWindowThreadProcessId(newWindow, &newProcess);
  ASSERT_NE(newProcess, 0u);
  EXPECT_EQ(Md5Sum("/proc/" + std::to_string(newProcess) + "/exe"), newBuild);
  PostMessageW(newWindow, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_TRUE(Eventually([&] { return ProcessEnded(newProcess); }));
}

TEST(PublishingVerbs, TheLauncherWritesItsOwnVersionMapAndTheDependenceMap) {
  WriteFileBytes("cef/zav_libcef.dll", "library");
  WriteFileBytes("dependence/vc_redist.x64.exe", "redistributable");
  EXPECT_EQ(LauncherProcess({"make_version", "3.1.4"}).Wait(), 0);
  EXPECT_EQ(LauncherProcess({"make_dependence_version", ""}).Wait(), 0);

  VersionMap map;
  std::string errors;
  ASSERT_TRUE(LoadVersionMapFile(L"launcher_version_map.txt", map, errors)) << errors;
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map["launcher.exe"].md5, Md5Sum("launcher.exe"));
  EXPECT_EQ(map["launcher.exe"].size, static_cast<int64_t>(fs::file_size("launcher.exe")));
  EXPECT_EQ(map["cef/zav_libcef.dll"].md5, Md5Sum("cef/zav_libcef.dll"));
  std::string version;
  ReadVersionValue(L"launcher_version_map.txt", version, "");
  EXPECT_EQ(version, "3.1.4");

  ASSERT_TRUE(LoadVersionMapFile(L"dependence_version_map.txt", map, errors)) << errors;
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map["dependence/vc_redist.x64.exe"].md5, Md5Sum("dependence/vc_redist.x64.exe"));
  ReadVersionValue(L"dependence_version_map.txt", version, "");
  EXPECT_EQ(version, "1.0.0");
}

}  // namespace
