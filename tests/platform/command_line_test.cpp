#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/entry/entry.h"
#include "platform/kernel/text.h"

namespace {

// The arguments CommandLineToArgvW gives for `line`, the block released with LocalFree.
std::vector<std::wstring> Split(const wchar_t* line) {
  int count = -1;
  LPWSTR* arguments = CommandLineToArgvW(line, &count);
  EXPECT_NE(arguments, nullptr);
  if (!arguments) return {};
  std::vector<std::wstring> out(arguments, arguments + count);
  EXPECT_EQ(arguments[count], nullptr) << "the array ends with a null";
  EXPECT_EQ(LocalFree(arguments), nullptr);
  return out;
}

TEST(CommandLineSplitting, FollowsTheWindowsQuotingRules) {
  using Args = std::vector<std::wstring>;
  struct Case {
    const wchar_t* line;
    Args expected;
  } cases[] = {
      {L"a.exe set_language en", {L"a.exe", L"set_language", L"en"}},
      {L"a.exe  \t x \t", {L"a.exe", L"x"}},
      {L"a.exe \"\" \"\"", {L"a.exe", L"", L""}},
      {L"a.exe make_version \"\"", {L"a.exe", L"make_version", L""}},
      {L"a.exe \"two words\" x", {L"a.exe", L"two words", L"x"}},
      {L"a.exe ab\"c d\"e", {L"a.exe", L"abc de"}},
      {L"a.exe a\\\\b", {L"a.exe", L"a\\\\b"}},
      {L"a.exe a\\\\\\\"b", {L"a.exe", L"a\\\"b"}},
      {L"a.exe a\\\\\"b c\"", {L"a.exe", L"a\\b c"}},
      {L"a.exe \"a\"\"b\"", {L"a.exe", L"a\"b"}},
      {L"a.exe \"unterminated arg", {L"a.exe", L"unterminated arg"}},
      // The program path takes no escapes and ends at the next quote.
      {L"\"C:\\Program Files\\x\\\" y", {L"C:\\Program Files\\x\\", L"y"}},
      {L"Z:\\bin\\launcher.exe\tx", {L"Z:\\bin\\launcher.exe", L"x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.line), c.expected) << platform::Utf8FromWide(c.line);
  }
}

TEST(CommandLineSplitting, AnEmptyLineGivesTheExecutableAlone) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(Split(L""), std::vector<std::wstring>{path});

  int count = 0;
  EXPECT_EQ(CommandLineToArgvW(L"x", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CommandLineToArgvW(nullptr, &count), nullptr);
}

TEST(CommandLine, GivesBackTheArgumentsTheProcessWasStartedWith) {
  std::vector<std::string> argv = {"/opt/game dir/launcher.exe", "set_language", "",
                                   "a \"quoted\" word", "trailing\\", "back\\\\slash\"", "\xC3\xA9t\xC3\xA9"};
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  platform::RecordProcessArguments(static_cast<int>(pointers.size()), pointers.data());

  std::vector<std::wstring> expected = {L"Z:\\opt\\game dir\\launcher.exe"};
  for (size_t i = 1; i < argv.size(); ++i) expected.push_back(platform::WideFromUtf8(argv[i]));
  EXPECT_EQ(Split(GetCommandLineW()), expected);
}

}  // namespace
