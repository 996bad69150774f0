/*
 * Checks how files waiting in "update" are put in place from a JSON list of names, one list for
 * the browser files and one for the fonts. A name leaves the list once its file is in place or
 * when the name is refused; a name that failed stays for the next call, and a list with nothing
 * left is deleted. The tests use paths relative to the working directory and lock target files to
 * make a copy fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "launcher/core/pending_updates.h"
#include "platform/testing/files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

// Gives the path behind C:\Windows\Fonts: the session folder's drive_c holds drive C, so the
// result can be checked with ordinary file calls.
std::string InstalledFont(const std::string& name) {
  return testsupport::SessionDir() + "/drive_c/Windows/Fonts/" + name;
}

// The names a list still holds; "<no list>" when it was deleted.
std::vector<std::string> ListedNames(const std::string& list) {
  // The marker keeps a deleted list apart from one that exists but is empty, which would give no
  // names.
  if (!std::filesystem::exists(list)) return {"<no list>"};
  std::vector<std::string> names;
  EXPECT_TRUE(ReadStringListFile(list, names)) << list;
  return names;
}

TEST(PendingCefUpdate, PutsEachFileInPlaceCreatingItsFoldersAndForgetsTheList) {
  // The names mix both kinds of slash, and the last needs two folders that do not exist yet.
  WriteFileBytes("update/cef_update.txt", R"(["cef\\zav_libcef.dll", "cef/locales/en-US.pak", "cef\\new\\deeper\\x.bin"])");
  WriteFileBytes("update/cef/zav_libcef.dll", "library");
  WriteFileBytes("update/cef/locales/en-US.pak", "pack");
  WriteFileBytes("update/cef/new/deeper/x.bin", "deep");
  // Only this target exists beforehand, so the test covers replacing a file as well as creating
  // one.
  WriteFileBytes("cef/zav_libcef.dll", "old library");

  ApplyPendingCefUpdate();
  EXPECT_EQ(FileBytes("cef/zav_libcef.dll"), "library");
  EXPECT_EQ(FileBytes("cef/locales/en-US.pak"), "pack");
  EXPECT_EQ(FileBytes("cef/new/deeper/x.bin"), "deep");
  EXPECT_FALSE(std::filesystem::exists("update/cef/zav_libcef.dll"));
  EXPECT_FALSE(std::filesystem::exists("update/cef/new/deeper/x.bin"));
  EXPECT_EQ(ListedNames("update/cef_update.txt"), std::vector<std::string>{"<no list>"});
}

TEST(PendingCefUpdate, KeepsOnlyTheFilesThatCouldNotBePutInPlace) {
  // One name for each outcome: the target of held.dll is locked, missing.dll has no source, and
  // fine.dll succeeds although it comes after two failures.
  WriteFileBytes("update/cef_update.txt", R"(["cef\\held.dll", "cef\\missing.dll", "cef\\fine.dll"])");
  WriteFileBytes("update/cef/held.dll", "new held");
  WriteFileBytes("update/cef/fine.dll", "fine");
  WriteFileBytes("cef/held.dll", "old held");
  platform::testing::LockFile(L"cef\\held.dll");
  ApplyPendingCefUpdate();
  platform::testing::UnlockFile(L"cef\\held.dll");

  EXPECT_EQ(FileBytes("cef/held.dll"), "old held");
  // The source must survive a failed replacement, or the next call would have nothing to put in
  // place.
  EXPECT_EQ(FileBytes("update/cef/held.dll"), "new held");
  EXPECT_EQ(FileBytes("cef/fine.dll"), "fine");
  EXPECT_EQ(ListedNames("update/cef_update.txt"), (std::vector<std::string>{"cef\\held.dll", "cef\\missing.dll"}));

  ApplyPendingCefUpdate();  // the next hand-off tries again
  EXPECT_EQ(FileBytes("cef/held.dll"), "new held");
  // A name without a source counts as failed, not as done, so it stays listed after this call too.
  EXPECT_EQ(ListedNames("update/cef_update.txt"), (std::vector<std::string>{"cef\\missing.dll"}));
}

TEST(PendingCefUpdate, NamesThatLeaveTheLaunchersFolderAreDroppedUntouched) {
  // The launcher's folder is placed one level down so that "..\\" leads to a file the test can
  // look at.
  std::filesystem::create_directories("launcher");
  std::filesystem::current_path("launcher");
  WriteFileBytes("../outside.dll", "outside");
  WriteFileBytes("update/cef_update.txt", R"(["..\\outside.dll", "C:\\Windows\\x.dll", "\\rooted.dll", "cef/ok.dll"])");
  WriteFileBytes("outside.dll", "from the update");  // what "update\\..\\outside.dll" names
  WriteFileBytes("update/cef/ok.dll", "ok");
  ApplyPendingCefUpdate();
  // Back in the parent folder, the bare "outside.dll" below is the file that the first name would
  // have overwritten.
  std::filesystem::current_path("..");

  EXPECT_EQ(FileBytes("outside.dll"), "outside");
  EXPECT_EQ(FileBytes("launcher/cef/ok.dll"), "ok");
  EXPECT_FALSE(std::filesystem::exists(testsupport::SessionDir() + "/drive_c/Windows/x.dll"));
  // Of four names one was applied and three were refused. Refused names are not kept for another
  // try, so the list ends up empty and is deleted.
  EXPECT_EQ(ListedNames("launcher/update/cef_update.txt"), std::vector<std::string>{"<no list>"});
}

TEST(PendingFontUpdate, CopiesEachFontIntoTheFontsFolderAndTheLaunchersFolder) {
  WriteFileBytes("update/font_update.txt", R"(["LomaN.ttf", "SourceHanSansCNBold.ttf"])");
  WriteFileBytes("update/LomaN.ttf", "loma");
  WriteFileBytes("update/SourceHanSansCNBold.ttf", "bold");
  ApplyPendingFontUpdate();
  EXPECT_EQ(FileBytes(InstalledFont("LomaN.ttf")), "loma");
  EXPECT_EQ(FileBytes("LomaN.ttf"), "loma");
  EXPECT_EQ(FileBytes(InstalledFont("SourceHanSansCNBold.ttf")), "bold");
  // The source goes once both copies exist.
  EXPECT_FALSE(std::filesystem::exists("update/LomaN.ttf"));
  EXPECT_EQ(ListedNames("update/font_update.txt"), std::vector<std::string>{"<no list>"});
}

TEST(PendingFontUpdate, KeepsTheFontsThatFailedEitherCopyWithTheirSource) {
  // The last two entries are not bare file names and are dropped, though a source exists for the
  // first of them. The missing font stays listed.
  WriteFileBytes("update/font_update.txt", R"(["LomaN.ttf", "LomaB.ttf", "missing.ttf", "fonts\\sub.ttf", ".."])");
  WriteFileBytes("update/LomaN.ttf", "loma");
  WriteFileBytes("update/LomaB.ttf", "loma bold");
  WriteFileBytes("update/fonts/sub.ttf", "not a bare name");
  // Each lock blocks a different one of the two copies: LomaN.ttf cannot reach the fonts folder,
  // LomaB.ttf cannot reach the launcher's folder.
  platform::testing::LockFile(L"C:\\Windows\\Fonts\\LomaN.ttf");
  platform::testing::LockFile(L".\\LomaB.ttf");
  ApplyPendingFontUpdate();
  platform::testing::UnlockFile(L"C:\\Windows\\Fonts\\LomaN.ttf");
  platform::testing::UnlockFile(L".\\LomaB.ttf");

  EXPECT_FALSE(std::filesystem::exists(InstalledFont("LomaN.ttf")));
  // One copy of LomaB.ttf succeeded, yet the font keeps its source and its place in the list, so
  // the next call can complete the pair.
  EXPECT_EQ(FileBytes(InstalledFont("LomaB.ttf")), "loma bold");
  EXPECT_EQ(FileBytes("update/LomaN.ttf"), "loma");
  EXPECT_EQ(FileBytes("update/LomaB.ttf"), "loma bold");
  EXPECT_FALSE(std::filesystem::exists(InstalledFont("sub.ttf")));
  EXPECT_EQ(ListedNames("update/font_update.txt"), (std::vector<std::string>{"LomaN.ttf", "LomaB.ttf", "missing.ttf"}));

  ApplyPendingFontUpdate();
  EXPECT_EQ(FileBytes(InstalledFont("LomaN.ttf")), "loma");
  EXPECT_EQ(FileBytes("LomaB.ttf"), "loma bold");
  EXPECT_EQ(ListedNames("update/font_update.txt"), std::vector<std::string>{"missing.ttf"});
}

TEST(PendingUpdates, AMissingOrUnusableListIsNoError) {
  ApplyPendingCefUpdate();
  ApplyPendingFontUpdate();
  WriteFileBytes("update/cef_update.txt", "not json");
  WriteFileBytes("update/font_update.txt", "null");
  ApplyPendingCefUpdate();
  ApplyPendingFontUpdate();
  // Text that does not parse, and JSON that is no array, are both left as they were instead of
  // being deleted like a finished list.
  EXPECT_EQ(FileBytes("update/cef_update.txt"), "not json");
  EXPECT_EQ(FileBytes("update/font_update.txt"), "null");
}

}  // namespace
