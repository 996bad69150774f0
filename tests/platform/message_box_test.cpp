/*
 * Checks MessageBoxW without a person to press a button: the call returns the default button's
 * answer and adds a record to a log, which the tests read back through MessageBoxesShown.
 */
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/shell.h"

namespace {

using platform::testing::MessageBoxesShown;
using platform::testing::MessageBoxShown;

// The simulated user presses the default button; the log keeps what the box showed, also
// across line breaks and tabs in the text.
TEST(MessageBox, TheDefaultButtonAnswersAndTheShellLogRecordsTheBox) {
  HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x42));
  struct Case {
    HWND owner;
    const wchar_t* text;
    const wchar_t* caption;
    UINT type;
    MessageBoxShown shown;
  };
  // A default button beyond the last one falls back to the first: MB_DEFBUTTON4 with two buttons
  // answers IDOK. A null caption is shown as "Error" and a null text as empty.
  const Case cases[] = {
      {nullptr, L"Failed to load\tC:\\a\nb", L"Vantry", MB_ICONERROR,
       {nullptr, L"Vantry", L"Failed to load\tC:\\a\nb", L"OK", L"error", IDOK}},
      {owner, L"Again?", L"\u518d\u8a66\u884c", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
       {owner, L"\u518d\u8a66\u884c", L"Again?", L"Yes No", L"question", IDNO}},
      {nullptr, L"t", nullptr, MB_OKCANCEL | MB_DEFBUTTON4, {nullptr, L"Error", L"t", L"OK Cancel", L"", IDOK}},
      {nullptr, nullptr, L"c", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3,
       {nullptr, L"c", L"", L"Yes No Cancel", L"warning", IDCANCEL}},
  };
  std::vector<MessageBoxShown> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxW(c.owner, c.text, c.caption, c.type), c.shown.answer);
    expected.push_back(c.shown);
  }
  // This compares the whole log, so it must be empty when the test starts.
  EXPECT_EQ(MessageBoxesShown(), expected);
}

TEST(MessageBox, AnUnknownButtonSetShowsNothing) {
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", 0xFu), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(MessageBoxesShown().empty());
}

}  // namespace
