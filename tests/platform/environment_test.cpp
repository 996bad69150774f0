/*
 * Checks that SetEnvironmentVariableW changes a view that starts out with the host's variables,
 * while std::getenv keeps giving the host's values. Read wraps the sizing and filling calls and
 * returns "<unset>" when the sizing call gives 0. Changes outlive a test, so each test that sets a
 * variable restores or removes it at its end.
 */
#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/text.h"

namespace {

std::wstring Read(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return L"<unset>";
  std::wstring value(needed, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  // The sizing call counts the terminating null and the filling call does not: for "12345" needed
  // is 6 and length is 5.
  EXPECT_EQ(length + 1, needed);
  value.resize(length);
  return value;
}

TEST(Environment, ChangesStayInTheProgramsOwnView) {
  const std::string hostPath = std::getenv("PATH");
  const std::wstring viewPath = Read(L"PATH");
  ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", L"Z:\\opt\\cef;old"));
  EXPECT_EQ(Read(L"PATH"), L"Z:\\opt\\cef;old");
  EXPECT_EQ(Read(L"Path"), L"Z:\\opt\\cef;old") << "names compare without regard to case";
  EXPECT_EQ(std::getenv("PATH"), hostPath) << "child programs inherit the host's PATH";

  ASSERT_TRUE(SetEnvironmentVariableW(L"ComSpec", L"dummy_cmd.exe"));
  EXPECT_EQ(Read(L"COMSPEC"), L"dummy_cmd.exe");
  EXPECT_EQ(std::getenv("ComSpec"), nullptr);
  ASSERT_TRUE(SetEnvironmentVariableW(L"comspec", nullptr));
  EXPECT_EQ(Read(L"ComSpec"), L"<unset>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", viewPath.c_str()));
}

TEST(Environment, StartsFromTheHostEnvironment) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(Read(L"HOME"), platform::WideFromUtf8(home));
}

TEST(Environment, ABufferTooSmallGetsTheSizeNeeded) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"CORVANTH_TEST_VALUE", L"12345"));
  // One element short: five characters and the null need 6, so the call returns that size instead
  // of the length.
  wchar_t small[5];
  EXPECT_EQ(GetEnvironmentVariableW(L"CORVANTH_TEST_VALUE", small, 5), 6u);
  wchar_t fits[6];
  EXPECT_EQ(GetEnvironmentVariableW(L"CORVANTH_TEST_VALUE", fits, 6), 5u);
  EXPECT_STREQ(fits, L"12345");
  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetEnvironmentVariableW(L"CORVANTH_TEST_VALUE", nullptr);
}

}  // namespace
