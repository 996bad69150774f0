#include <gtest/gtest.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "launcher/core/version_map.h"
#include "platform/kernel/paths.h"
#include "platform/testing/shell.h"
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

// Starts the temporary copy ".\launcher_temp.exe" in replace mode with the new executable from
// "update", as the hand-off does; its process handle.
HANDLE StartReplaceRun(const std::wstring& restart) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION copy = {};
  std::wstring commandLine =
      L".\\launcher_temp.exe replace \".\\update\\launcher.exe\" \".\\launcher.exe\" \"" + restart + L"\"";
  EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &copy));
  CloseHandle(copy.hThread);
  return copy.hProcess;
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

  const HANDLE copy = StartReplaceRun(L".\\launcher.exe");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(WaitForSingleObject(copy, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Md5Sum("launcher.exe"), Md5Sum("launcher_temp.exe"));  // the old launcher still runs

  PostMessageW(oldWindow, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(old.Wait(), 0);
  EXPECT_EQ(WaitForSingleObject(copy, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 1;
  GetExitCodeProcess(copy, &exitCode);
  CloseHandle(copy);
  EXPECT_EQ(exitCode, 0u);
  // The copy cannot delete its own file while it runs: the shell's command processor does, once
  // the copy has ended.
  EXPECT_TRUE(Eventually([] { return !fs::exists("launcher_temp.exe"); }));
  const std::wstring temporaryCopy = platform::WindowsPathFromHost(fs::absolute("launcher_temp.exe").string());
  const platform::testing::ShellChange deleted{SHCNE_DELETE, SHCNF_PATHW, temporaryCopy, L""};
  EXPECT_EQ(platform::testing::ShellChanges(), std::vector<platform::testing::ShellChange>{deleted});
  const std::vector<platform::testing::ShellExecution> executions = platform::testing::ShellExecutions();
  ASSERT_EQ(executions.size(), 1u);
  EXPECT_EQ(executions[0].file, L"cmd.exe");
  EXPECT_EQ(executions[0].parameters, L"/c del /q \"" + temporaryCopy + L"\"");
  EXPECT_EQ(executions[0].showCommand, SW_HIDE);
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

// The replace verb deletes only the temporary copy it runs from. Run by the launcher itself (by
// hand, or from a wrong command line) it neither waits for itself nor loses its own file, and a
// new executable that is missing replaces nothing.
TEST(SelfUpdate, TheReplaceVerbNeverDeletesTheLauncherItRunsAs) {
  const std::string launcher = launchertest::InstallLauncherCopy();
  const std::string build = Md5Sum(launcher);
  WriteFileBytes("update/launcher.exe", "another build");
  WriteFileBytes("update/cef_update.txt", R"(["cef\\x.pak"])");
  WriteFileBytes("update/cef/x.pak", "pack");
  const std::vector<std::vector<std::string>> commands = {
      {"replace", "", "", ""},
      {"replace", "no-such-file.exe", "nowhere\\target.exe", ""},
      {"replace", ".\\update\\launcher.exe", ".\\LAUNCHER.EXE", ""},  // its target is itself
  };
  for (const std::vector<std::string>& command : commands) {
    EXPECT_EQ(LauncherProcess(command).Wait(), 0) << command[1] << " " << command[2];
    EXPECT_EQ(Md5Sum(launcher), build) << command[1] << " " << command[2];
    EXPECT_TRUE(fs::exists("update/cef_update.txt")) << "nothing is applied";
  }
  EXPECT_TRUE(platform::testing::ShellExecutions().empty()) << "nothing deletes it later";
}

// The temporary copy whose new executable is missing puts nothing in place and only removes
// itself.
TEST(SelfUpdate, ATemporaryCopyWithoutItsNewExecutableOnlyRemovesItself) {
  const std::string launcher = launchertest::InstallLauncherCopy();
  const std::string build = Md5Sum(launcher);
  fs::copy_file(launcher, "launcher_temp.exe");
  WriteFileBytes("update/cef_update.txt", R"(["cef\\x.pak"])");
  WriteFileBytes("update/cef/x.pak", "pack");
  const HANDLE copy = StartReplaceRun(L"");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(WaitForSingleObject(copy, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(copy);
  EXPECT_TRUE(Eventually([] { return !fs::exists("launcher_temp.exe"); }));
  EXPECT_EQ(Md5Sum(launcher), build);
  EXPECT_TRUE(fs::exists("update/cef_update.txt"));
  EXPECT_FALSE(fs::exists("cef/x.pak"));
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
