/*
 * Checks how a command line is cut into arguments and how one is put together. A table drives
 * platform::SplitCommandLine directly, while SplitByShell goes through CommandLineToArgvW and its
 * allocated block. The last test closes the circle: recorded process arguments become the line of
 * GetCommandLineW, and splitting that line must give them back.
 */
#include "platform/kernel/command_line.h"

#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/entry/entry.h"
#include "platform/kernel/text.h"

namespace {

using Arguments = std::vector<std::wstring>;

struct SplitCase {
  const wchar_t* line;
  Arguments arguments;
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, CutsAsCommandLineToArgvW) {
  EXPECT_EQ(platform::SplitCommandLine(GetParam().line), GetParam().arguments) << GetParam().line;
}

// Before a double quote, two backslashes give one and the quote still delimits, while an odd one
// left over makes the quote literal. So three backslashes and a quote give one backslash and a
// quote. Inside quotes, a doubled quote stands for one. A line that starts with a blank has an
// empty program name, because the program's part ends at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SplitCase{L"", {}},
        SplitCase{L"prog.exe", {L"prog.exe"}},
        // The program's part ends at the first blank unless it is quoted; its backslashes are
        // plain.
        SplitCase{L"C:\\Game Folder\\ZEPH.exe abc", {L"C:\\Game", L"Folder\\ZEPH.exe", L"abc"}},
        SplitCase{L"\"C:\\Game Folder\\ZEPH.exe\" abc win 0|1",
                  {L"C:\\Game Folder\\ZEPH.exe", L"abc", L"win", L"0|1"}},
        SplitCase{L"\"C:\\dir\\\" next", {L"C:\\dir\\", L"next"}},
        SplitCase{L" leading", {L"", L"leading"}},
        // Empty quoted arguments survive; runs of blanks and tabs separate.
        SplitCase{L"p \"\" \"\"  x\t\ty ", {L"p", L"", L"", L"x", L"y"}},
        SplitCase{L"p a\"b c\"d", {L"p", L"ab cd"}},
        // Backslashes count only before a double quote.
        SplitCase{L"p a\\\\b", {L"p", L"a\\\\b"}},
        SplitCase{L"p a\\\"b", {L"p", L"a\"b"}},
        SplitCase{L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},
        SplitCase{L"p \"a\\\\\\\" b\"", {L"p", L"a\\\" b"}},
        SplitCase{L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        SplitCase{L"p \"unterminated arg", {L"p", L"unterminated arg"}}));

// The arguments CommandLineToArgvW gives for `line`, the block released with LocalFree.
Arguments SplitByShell(const wchar_t* line) {
  int count = -1;
  LPWSTR* arguments = CommandLineToArgvW(line, &count);
  EXPECT_NE(arguments, nullptr);
  // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used in one that returns a
  // value, so the null case needs its own way out.
  if (!arguments) return {};
  // The strings are copied before LocalFree, since the pointers and the text they point to go with
  // that one block.
  Arguments out(arguments, arguments + count);
  EXPECT_EQ(arguments[count], nullptr) << "the array ends with a null";
  EXPECT_EQ(LocalFree(arguments), nullptr);
  return out;
}

TEST(CommandLineToArgvW, GivesTheArgumentsInOneBlockAndTheExecutableForAnEmptyLine) {
  EXPECT_EQ(SplitByShell(L"launcher.exe make_version \"\""),
            (Arguments{L"launcher.exe", L"make_version", L""}));
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(SplitByShell(L""), Arguments{path});

  int count = 0;
  EXPECT_EQ(CommandLineToArgvW(L"x", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CommandLineToArgvW(nullptr, &count), nullptr);
}

TEST(GetCommandLineW, GivesBackTheArgumentsTheProcessWasStartedWith) {
  // These arguments hold what quoting can get wrong: blanks, an empty string, inner quotes, a
  // trailing backslash, backslashes before a quote, and text outside ASCII.
  std::vector<std::string> argv = {"/opt/game dir/launcher.exe", "set_language", "",
                                   "a \"quoted\" word", "trailing\\", "back\\\\slash\"", "\xC3\xA9t\xC3\xA9"};
  std::vector<char*> pointers;
  // The pointers refer to the strings' own storage, so `argv` must not grow or change from here
  // on.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  platform::RecordProcessArguments(static_cast<int>(pointers.size()), pointers.data());

  // The program's path comes back in Windows form on drive Z:, while the other arguments are only
  // converted from UTF-8.
  Arguments expected = {L"Z:\\opt\\game dir\\launcher.exe"};
  for (size_t i = 1; i < argv.size(); ++i) expected.push_back(platform::WideFromUtf8(argv[i]));
  EXPECT_EQ(SplitByShell(GetCommandLineW()), expected);
}

}  // namespace
