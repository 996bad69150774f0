// The clipboard: several formats side by side, one opener at a time, and blocks owned by the
// clipboard once given to it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Copies the bytes with no terminator added, so the size of the block is the only record of their
// length. The block is movable, as the clipboard requires, and is unlocked before it is handed
// over. SetClipboardData takes ownership when it succeeds, which is why the tests free nothing.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  return memory;
}

// Needs the clipboard open in the calling thread. The handle still belongs to the clipboard, so it
// is locked and unlocked but not freed, and the bytes are copied out first. The length comes from
// GlobalSize, which is how "again" is read back without a terminator.
std::string Read(UINT format) {
  HANDLE memory = GetClipboardData(format);
  if (!memory) return "<none>";
  std::string bytes(static_cast<const char*>(GlobalLock(memory)), GlobalSize(memory));
  GlobalUnlock(memory);
  return bytes;
}

TEST(ClipboardTest, FormatsLiveSideBySideUntilEmptied) {
  const UINT html = RegisterClipboardFormatW(L"HTML Format");
  EXPECT_GE(html, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(L"html format"), html) << "names are matched without regard to case";
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(CF_TEXT, Block("plain")), nullptr);
  ASSERT_NE(SetClipboardData(html, Block("<i>rich</i>")), nullptr);
  ASSERT_NE(SetClipboardData(CF_TEXT, Block("again")), nullptr) << "a format's new data replaces its old";
  EXPECT_EQ(Read(CF_TEXT), "again");
  EXPECT_EQ(Read(html), "<i>rich</i>");
  EXPECT_EQ(CountClipboardFormats(), 2);
  // Enumeration starts from 0, then takes the last format given, and 0 ends it. CF_TEXT still
  // comes before html although its data was set again after html's: replacing data keeps the
  // format's place.
  EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), html);
  EXPECT_EQ(EnumClipboardFormats(html), 0u);
  ASSERT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(html)) << "asking needs no open clipboard";
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "reading does";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST(ClipboardTest, OneThreadAtATimeHoldsItOpen) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL opened = TRUE;
  DWORD error = 0;
  // The last error belongs to a thread, so it must be read inside the lambda; read after the join
  // it would be the main thread's. `opened` starts as TRUE so that the refusal has to be written.
  std::thread other([&] {
    opened = OpenClipboard(nullptr);
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard()) << "closed already";
}

}  // namespace
