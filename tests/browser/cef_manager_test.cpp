#include "browser/cef_manager.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

std::wstring Variable(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return L"<unset>";
  std::wstring value(needed, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), needed));
  return value;
}

// The program's PATH and ComSpec, put back after each test.
class BrowserFolder : public testing::Test {
 protected:
  void SetUp() override {
    path_ = Variable(L"PATH");
    comSpec_ = Variable(L"ComSpec");
    folder_ = platform::WindowsPathFromHost(testsupport::WorkDir()) + L"\\";
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"PATH", path_.c_str());
    SetEnvironmentVariableW(L"ComSpec", comSpec_ == L"<unset>" ? nullptr : comSpec_.c_str());
  }

  std::wstring path_;
  std::wstring comSpec_;
  std::wstring folder_;  // the executable's folder as the manager is given it
};

TEST_F(BrowserFolder, GoesInFrontOfTheWholePath) {
  std::filesystem::create_directory(testsupport::WorkDir() + "/cef");
  // Longer than any fixed buffer: the old PATH must survive whole.
  const std::wstring longPath = L"Z:\\first;" + std::wstring(5000, L'p') + L";Z:\\last";
  SetEnvironmentVariableW(L"PATH", longPath.c_str());

  EXPECT_TRUE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  EXPECT_EQ(Variable(L"PATH"), folder_ + L"cef;" + longPath);
  EXPECT_EQ(Variable(L"ComSpec"), folder_ + L"cef\\dummy_cmd.exe");
}

TEST_F(BrowserFolder, WithoutItNothingChanges) {
  testsupport::WriteFileBytes(testsupport::WorkDir() + "/cef", "not a folder");
  EXPECT_FALSE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  std::filesystem::remove(testsupport::WorkDir() + "/cef");
  EXPECT_FALSE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  EXPECT_EQ(Variable(L"PATH"), path_);
  EXPECT_EQ(Variable(L"ComSpec"), comSpec_);
}

}  // namespace
