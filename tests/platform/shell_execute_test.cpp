/*
 * Checks that ShellExecuteW records accepted requests in a log, in order and with their fields
 * intact, and that a request without a file is refused and leaves no entry.
 */
#include <shellapi.h>
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/shell.h"

namespace {

using platform::testing::ShellExecution;
using platform::testing::ShellExecutions;

TEST(ShellExecute, RequestsAreRecordedInTheShellLogInOrder) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  HINSTANCE first = ShellExecuteW(window, L"open", L"https://127.0.0.1/privacy?a=1&b=\u00e9", nullptr, nullptr, SW_SHOW);
  // The path mixes a real tab with a backslash followed by the letter n, which a log must not
  // confuse with a line break.
  HINSTANCE second = ShellExecuteW(nullptr, nullptr, L"Z:\\tmp\\a\tb\\n.txt", L"-x \"y\"", L"Z:\\tmp", SW_HIDE);
  // ShellExecuteW reports success by a value above 32; smaller ones are error codes.
  EXPECT_GT(reinterpret_cast<intptr_t>(first), 32);
  EXPECT_GT(reinterpret_cast<intptr_t>(second), 32);

  // Strings passed as null come back empty.
  EXPECT_EQ(ShellExecutions(),
            (std::vector<ShellExecution>{
                {window, L"open", L"https://127.0.0.1/privacy?a=1&b=\u00e9", L"", L"", SW_SHOW},
                {nullptr, L"", L"Z:\\tmp\\a\tb\\n.txt", L"-x \"y\"", L"Z:\\tmp", SW_HIDE},
            }))
      << "tabs and backslashes inside a field survive the log";
}

TEST(ShellExecute, AMissingFileIsRefusedAndNotRecorded) {
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", nullptr, nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  EXPECT_TRUE(ShellExecutions().empty());
}

}  // namespace
