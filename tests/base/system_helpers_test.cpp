/*
 * Exercises the disk-space, drive-name and machine-registry helpers, partly against the real host
 * and partly against settings made through platform::testing. The disk test compares the helper
 * with statvfs and then with a drive whose sizes it sets itself. The registry tests write a value,
 * read it back through the matching reader and check the return code. Later expectations in a test
 * build on values that earlier lines stored, so the calls have to stay in order.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "base/disk_space.h"
#include "base/machine_registry.h"
#include "platform/testing/files.h"
#include "platform/testing/registry.h"

namespace {

const wchar_t kRunKey[] = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kPlainRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(GetDiskSpace, MeasuresTheDriveOfTheAbsolutePath) {
  struct statvfs volume;
  ASSERT_EQ(statvfs("/", &volume), 0);
  uint64_t total = 0;
  uint64_t free = 0;
  // A relative path is on the working directory's drive, Z:, whose root is the host's.
  ASSERT_TRUE(GetDiskSpace(std::string("save\\x"), total, free));
  // The cast comes before the multiplication so that the product is computed in 64 bits.
  EXPECT_EQ(total, static_cast<uint64_t>(volume.f_blocks) * volume.f_frsize);
  // Free space can change between the statvfs call and the helper's own query, so a difference of
  // up to 256 MiB is accepted.
  EXPECT_NEAR(static_cast<double>(free), static_cast<double>(volume.f_bavail) * volume.f_frsize, 256.0 * 1024 * 1024);

  platform::testing::SetDiskSpace(L'D', 5000, 1200);
  ASSERT_TRUE(GetDiskSpace(std::wstring(L"D:\\Games\\Corvanth"), total, free));
  EXPECT_EQ(total, 5000u);
  EXPECT_EQ(free, 1200u);
  // A network share has no drive letter, and the call reports failure.
  EXPECT_FALSE(GetDiskSpace(std::wstring(L"\\\\server\\share\\x"), total, free));
}

TEST(GetDriveName, IsTheTextBeforeTheFirstColonOfTheAbsolutePath) {
  EXPECT_EQ(GetDriveName(L"C:\\Games"), L"C");
  EXPECT_EQ(GetDriveName(L"relative\\path"), L"Z");
  EXPECT_EQ(GetDriveName(L"\\\\server\\share"), L"");
}

TEST(MachineRegistry, ReadsStringsAndNumbersAndFailsSoftly) {
  EXPECT_EQ(GetOsVersionString(), "10.0.19045");
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model;
  // Stops at the first matching line. Adding 2 to the colon's position skips the colon and the
  // space after it.
  while (model.empty() && std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) model = line.substr(line.find(':') + 2);
  }
  // A host whose cpuinfo has no such line skips the comparison.
  if (!model.empty()) {
    EXPECT_EQ(GetCpuName(), model);
  }
  // 36 is the length of a GUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(ReadMachineRegistryString(L"SOFTWARE\\Microsoft\\Cryptography\\", "MachineGuid").size(), 36u);
  EXPECT_EQ(ReadMachineRegistryString(L"SOFTWARE\\Missing", "x"), "");
  EXPECT_EQ(ReadMachineRegistryString(kWindowsVersionKey, "CurrentMajorVersionNumber"), "") << "not a string";
  EXPECT_EQ(ReadMachineRegistryNumber(kWindowsVersionKey, "CurrentBuild"), "0") << "not a number";
  EXPECT_EQ(ReadMachineRegistryNumber(kWindowsVersionKey, "Missing"), "0");
}

TEST(SetMachineRegistryString, WritesOnlyWhatDiffers) {
  // The result is 1 when the value was written, 0 when the stored text was already equal and -1
  // when it could not be written.
  EXPECT_EQ(SetMachineRegistryString(kRunKey, kPlainRunKey, L"QZTLauncher", L"Z:\\opt\\launcher.exe"), 1);
  EXPECT_EQ(SetMachineRegistryString(kRunKey, kPlainRunKey, L"QZTLauncher", L"Z:\\opt\\launcher.exe"), 0);
  EXPECT_EQ(ReadMachineRegistryString(kRunKey, "QZTLauncher"), "Z:\\opt\\launcher.exe");
  EXPECT_EQ(SetMachineRegistryString(kRunKey, L"", L"QZTLauncher", L"Z:\\other.exe"), 1);

  // A stored text of 260 characters or more never compares equal and is written again.
  const std::wstring longText(300, L'x');
  EXPECT_EQ(SetMachineRegistryString(kRunKey, L"", L"Long", longText), 1);
  EXPECT_EQ(SetMachineRegistryString(kRunKey, L"", L"Long", longText), 1);
}

TEST(SetMachineRegistryString, FallsBackToTheSecondKeyAndReportsDeniedWrites) {
  EXPECT_EQ(SetMachineRegistryString(L"SOFTWARE\\Missing", kPlainRunKey, L"QZTLauncher", L"x"), 1);
  EXPECT_EQ(ReadMachineRegistryString(kPlainRunKey, "QZTLauncher"), "x");
  EXPECT_EQ(SetMachineRegistryString(L"SOFTWARE\\Missing", L"", L"QZTLauncher", L"x"), -1);

  platform::testing::DenyRegistryWrites(true);
  EXPECT_EQ(SetMachineRegistryString(kRunKey, kPlainRunKey, L"QZTLauncher", L"y"), -1);
  // The second key still holds "x" from the first call, because the denied write of "y" changed
  // nothing.
  EXPECT_EQ(SetMachineRegistryString(L"SOFTWARE\\Missing", kPlainRunKey, L"QZTLauncher", L"x"), 0)
      << "an equal value needs no write";
}

TEST(DeleteMachineRegistryValue, DeletesFromTheFirstKeyThatOpensForWriting) {
  ASSERT_EQ(SetMachineRegistryString(kPlainRunKey, L"", L"QZTLauncher", L"x"), 1);
  // The first key does not exist, so the value is removed from the second.
  EXPECT_TRUE(DeleteMachineRegistryValue(L"SOFTWARE\\Missing", kPlainRunKey, L"QZTLauncher"));
  EXPECT_EQ(ReadMachineRegistryString(kPlainRunKey, "QZTLauncher"), "");
  EXPECT_FALSE(DeleteMachineRegistryValue(kRunKey, kPlainRunKey, L"QZTLauncher")) << "nothing left to delete";

  ASSERT_EQ(SetMachineRegistryString(kRunKey, L"", L"QZTLauncher", L"x"), 1);
  platform::testing::DenyRegistryWrites(true);
  EXPECT_FALSE(DeleteMachineRegistryValue(kRunKey, kPlainRunKey, L"QZTLauncher"));
  // The value survives the refused delete, so the false above was not a delete that went through.
  EXPECT_EQ(ReadMachineRegistryString(kRunKey, "QZTLauncher"), "x");
}

}  // namespace
