#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/folder_picker.h"

namespace {

namespace user = platform::testing;

HWND FakeOwner() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x77)); }

// Opens the browser and reads the chosen item's path: whether there was an item, whether the
// path could be read, and the path.
struct Browsed {
  bool item = false;
  bool readable = false;
  std::wstring path;
};

Browsed Browse() {
  BROWSEINFOW info = {};
  info.hwndOwner = FakeOwner();
  info.lpszTitle = L"Pick";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  Browsed browsed;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (!item) return browsed;
  browsed.item = true;
  WCHAR path[MAX_PATH] = {L'x'};
  browsed.readable = SHGetPathFromIDListW(item, path) != FALSE;
  browsed.path = path;
  CoTaskMemFree(item);
  return browsed;
}

class FolderPicker : public testing::Test {
 protected:
  void SetUp() override { user::ClearFolderPickerAnswers(); }
  void TearDown() override { user::ClearFolderPickerAnswers(); }
};

// Answers given beforehand wait for the browsers, oldest first; the log keeps each browser with
// its owner, title, flags and how it ended.
TEST_F(FolderPicker, AnswersAreTakenInOrderAndTheShellLogRecordsEachBrowser) {
  const size_t before = user::FolderPickersShown().size();
  const std::wstring longPath = L"C:\\" + std::wstring(MAX_PATH, L'a');
  user::ChooseFolderInPicker(L"C:\\Games\\\u30b2\u30fc\u30e0");
  user::ChooseUnreadableItemInPicker();
  user::CancelFolderPicker();
  user::ChooseFolderInPicker(longPath);

  Browsed browsed = Browse();
  EXPECT_TRUE(browsed.item && browsed.readable);
  EXPECT_EQ(browsed.path, L"C:\\Games\\\u30b2\u30fc\u30e0");
  browsed = Browse();
  EXPECT_TRUE(browsed.item);
  EXPECT_FALSE(browsed.readable) << "a virtual folder has no file-system path";
  EXPECT_EQ(browsed.path, L"");
  EXPECT_FALSE(Browse().item) << "cancelled";
  browsed = Browse();
  EXPECT_FALSE(browsed.readable) << "too long for the buffer";
  EXPECT_EQ(browsed.path, L"");

  const auto pickers = user::FolderPickersShown();
  ASSERT_EQ(pickers.size(), before + 4);
  const wchar_t* answers[] = {L"folder", L"unreadable", L"cancel", L"folder"};
  for (size_t i = 0; i < 4; ++i) {
    const user::FolderPickerShown& picker = pickers[before + i];
    EXPECT_EQ(picker.owner, FakeOwner());
    EXPECT_EQ(picker.title, L"Pick");
    EXPECT_EQ(picker.flags, 0x41u);
    EXPECT_TRUE(picker.closed);
    EXPECT_EQ(picker.answer, answers[i]);
  }
  EXPECT_EQ(pickers[before].folder, L"C:\\Games\\\u30b2\u30fc\u30e0");
}

// The browser blocks its thread until it is answered; a WM_QUIT ends it as a cancel and is
// posted again for the loop below.
TEST_F(FolderPicker, BlocksUntilAnsweredAndEndsOnQuit) {
  Browsed browsed;
  std::thread answered([&] { browsed = Browse(); });
  ASSERT_TRUE([&] {
    for (int i = 0; i < 60000; ++i) {
      const auto pickers = user::FolderPickersShown();
      if (!pickers.empty() && !pickers.back().closed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }());
  user::ChooseFolderInPicker(L"D:\\Later");
  answered.join();
  EXPECT_EQ(browsed.path, L"D:\\Later");

  DWORD threadId = 0;
  bool quitAgain = false;
  std::thread quit([&] {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists
    threadId = GetCurrentThreadId();
    PostThreadMessageW(threadId, WM_QUIT, 3, 0);
    browsed = Browse();
    quitAgain = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 3;
  });
  quit.join();
  EXPECT_FALSE(browsed.item);
  EXPECT_TRUE(quitAgain);
  EXPECT_EQ(user::FolderPickersShown().back().answer, L"quit");
}

}  // namespace
