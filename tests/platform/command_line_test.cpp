#include "platform/kernel/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
