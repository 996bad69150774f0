/*
 * Checks system queries against what the host itself reports: disk space against statvfs, the
 * clock against time, and the module's file name against /proc/self/exe. One test instead sets a
 * drive's space through the testing hooks and clears it again.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <windows.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/testing/files.h"

namespace {

struct Space {
  ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
};

TEST(DiskSpace, ComesFromStatvfsOfTheFolder) {
  Space space;
  ASSERT_TRUE(GetDiskFreeSpaceExW(L".", &space.freeToCaller, &space.total, &space.totalFree));
  struct statvfs volume;
  ASSERT_EQ(statvfs(".", &volume), 0);
  // statvfs counts blocks in units of f_frsize, so the product is the size in bytes.
  EXPECT_EQ(space.total.QuadPart, static_cast<ULONGLONG>(volume.f_blocks) * volume.f_frsize);
  // Free space moves while other programs write: compare within a generous margin.
  const double expectedFree = static_cast<double>(volume.f_bavail) * volume.f_frsize;
  EXPECT_NEAR(static_cast<double>(space.freeToCaller.QuadPart), expectedFree, 256.0 * 1024 * 1024);
  // The total may include blocks reserved for privileged users, which the caller's share leaves
  // out.
  EXPECT_GE(space.totalFree.QuadPart, space.freeToCaller.QuadPart);

  EXPECT_FALSE(GetDiskFreeSpaceExW(L"no\\such\\folder", &space.freeToCaller, &space.total, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(DiskSpace, TestsCanSetADrivesSpace) {
  // Set with a small letter and cleared with a capital: both name the same drive. The other drive,
  // Z:, must keep its real size meanwhile.
  platform::testing::SetDiskSpace(L'c', 1000, 250);
  Space space;
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &space.freeToCaller, &space.total, nullptr));
  EXPECT_EQ(space.total.QuadPart, 1000u);
  EXPECT_EQ(space.freeToCaller.QuadPart, 250u);
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"Z:\\", &space.freeToCaller, &space.total, nullptr));
  EXPECT_NE(space.total.QuadPart, 1000u);
  // The setting is not tied to this test's scope, so it is removed before the test ends.
  platform::testing::ClearDiskSpace(L'C');
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &space.freeToCaller, &space.total, nullptr));
  EXPECT_NE(space.total.QuadPart, 1000u);
}

TEST(SystemTime, IsTheCurrentUtcTime) {
  // Two readings bracket the call, which makes the check exact to the second without any
  // tolerance.
  time_t before = time(nullptr);
  SYSTEMTIME now;
  GetSystemTime(&now);
  time_t after = time(nullptr);
  struct tm parts {};
  // struct tm counts years from 1900 and months from 0, so June, 6 in SYSTEMTIME, becomes 5.
  parts.tm_year = now.wYear - 1900;
  parts.tm_mon = now.wMonth - 1;
  parts.tm_mday = now.wDay;
  parts.tm_hour = now.wHour;
  parts.tm_min = now.wMinute;
  parts.tm_sec = now.wSecond;
  // timegm reads the fields as UTC; mktime would shift them by the local time zone.
  time_t read = timegm(&parts);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_LT(now.wMilliseconds, 1000);
}

TEST(Module, TheExecutableIsFoundByAddressAndNamedInWindowsForm) {
  MEMORY_BASIC_INFORMATION info{};
  // The function's address lies inside the loaded program image, and the allocation base found for
  // it serves as the module handle below.
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(&GetModuleFileNameW), &info, sizeof info), sizeof info);
  EXPECT_EQ(info.Type, MEM_IMAGE);
  wchar_t byAddress[MAX_PATH];
  wchar_t byNull[MAX_PATH];
  DWORD length = GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), byAddress, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_EQ(GetModuleFileNameW(nullptr, byNull, MAX_PATH), length);
  EXPECT_EQ(std::wstring(byAddress), std::wstring(byNull));
  EXPECT_EQ(std::wstring(byNull), platform::WindowsPathFromHost(std::filesystem::read_symlink("/proc/self/exe").string()));

  wchar_t small[4];
  // With room for 4 characters the name is cut to 3 and a terminator. The return value is then the
  // buffer size, and the last error tells this apart from a name that fits.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::wstring(small), std::wstring(byNull).substr(0, 3));
}

}  // namespace
