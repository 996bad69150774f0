#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/testing/blocked_threads.h"
#include "platform/testing/clock.h"
#include "platform/testing/folder_picker.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/support/test_dirs.h"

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

// The dialog the desktop draws itself, as a person uses it: it opens in the current folder and
// lists its subfolders (not files, not hidden ones); the keys and the mouse move through the
// folders, the path field takes a typed folder (a host path too), a folder that does not exist
// keeps the dialog open, and Cancel, Escape and the close box cancel.
class DrawnFolderDialog : public FolderPicker {
 protected:
  void SetUp() override {
    FolderPicker::SetUp();
    user::ResetUserInput();
    pick_ = testsupport::WorkDir() + "/pick";
    for (const char* folder : {"beta/inner", "alpha", "Gamma", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0", ".hidden"}) {
      std::filesystem::create_directories(pick_ + "/" + folder);
    }
    FILE* file = std::fopen((pick_ + "/file.txt").c_str(), "w");
    if (file) std::fclose(file);
    ASSERT_TRUE(SetCurrentDirectoryW(L"pick"));
    user::ShowFolderDialogs(true);
  }
  void TearDown() override {
    user::ShowFolderDialogs(false);
    if (browser_.joinable()) {
      user::CancelFolderPicker();
      if (dialogThread_) PostThreadMessageW(dialogThread_, WM_QUIT, 0, 0);
      browser_.join();
    }
    SetCurrentDirectoryW(L"..");
    FolderPicker::TearDown();
  }

  // Opens the browser on a thread of its own; the dialog once it shows and has drawn itself.
  HWND Open() {
    browser_ = std::thread([this] { browsed_ = Browse(); });
    HWND dialog = nullptr;
    for (int i = 0; i < 60000 && !(dialog && IsWindowVisible(dialog)); ++i) {
      dialog = FindWindowW(user::kFolderDialogClassName, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!dialog) return nullptr;
    dialogThread_ = GetWindowThreadProcessId(dialog, nullptr);
    // Drawn once: it runs its messages.
    for (int i = 0; i < 60000; ++i) {
      const auto presented = user::ReadPresentedWindow(dialog);
      if (presented && presented->presents > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return dialog;
  }
  // The dialog's thread has handled what it was given.
  // (or has closed the dialog).
  static void Settle(HWND dialog) {
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    for (int i = 0; i < 600; ++i) {
      if (!IsWindow(dialog) || user::WaitUntilThreadBlocked(thread, std::chrono::milliseconds(100))) return;
    }
    ADD_FAILURE() << "the dialog's thread never waits";
  }
  static void ClickIn(HWND dialog, POINT client) {
    user::Click(user::ScreenPoint(dialog, client));
    Settle(dialog);
  }
  static void Key(HWND dialog, UINT key) {
    user::TypeKey(key);
    Settle(dialog);
  }
  Browsed Close() {
    browser_.join();
    dialogThread_ = 0;
    return browsed_;
  }
  std::wstring Windows(const std::string& relative) const {
    return platform::WindowsPathFromHost(pick_ + (relative.empty() ? "" : "/" + relative));
  }

  // The dialog's places (client points): the path field, the list's rows, OK and Cancel.
  static constexpr POINT kField{200, 85};
  static POINT Row(int row) { return POINT{120, 112 + 1 + 24 * row + 12}; }
  static constexpr POINT kOk{328, 409};
  static constexpr POINT kCancel{430, 409};
  static constexpr POINT kCloseBox{496, 18};

  // Clicks at one place are double clicks however slowly the test goes.
  user::ManualClock clock_;
  std::string pick_;
  DWORD dialogThread_ = 0;
  std::thread browser_;
  Browsed browsed_;
};

TEST_F(DrawnFolderDialog, KeysOpenASubfolderAndChooseIt) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  user::WritePresentedPng(dialog, testsupport::TestDir() + "/folder-dialog.png");
  // The rows: "..", alpha, beta, Gamma, the Japanese name; the list has the keyboard, on "..".
  Key(dialog, VK_DOWN);
  Key(dialog, VK_DOWN);
  Key(dialog, VK_RETURN);  // into beta
  Key(dialog, VK_END);     // inner
  user::WritePresentedPng(dialog, testsupport::TestDir() + "/folder-dialog-beta.png");
  Key(dialog, VK_TAB);  // to OK
  Key(dialog, VK_RETURN);
  const Browsed browsed = Close();
  EXPECT_TRUE(browsed.readable);
  EXPECT_EQ(browsed.path, Windows("beta/inner"));
  EXPECT_EQ(user::FolderPickersShown().back().answer, L"folder");
}

TEST_F(DrawnFolderDialog, TheMouseAndTheFieldChooseAFolder) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // A double click opens the Japanese folder, a click on ".." goes back up, and a click on a
  // row makes it the choice.
  ClickIn(dialog, Row(4));
  ClickIn(dialog, Row(4));
  ClickIn(dialog, Row(0));
  ClickIn(dialog, Row(0));
  ClickIn(dialog, Row(3));
  user::WritePresentedPng(dialog, testsupport::TestDir() + "/folder-dialog-mouse.png");
  ClickIn(dialog, kOk);
  Browsed browsed = Close();
  EXPECT_EQ(browsed.path, Windows("Gamma"));

  // A folder typed into the field, as a host path; one that does not exist is refused first.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ClickIn(dialog, kField);
  user::PressKey(VK_CONTROL);
  Key(dialog, 'A');
  user::ReleaseKey(VK_CONTROL);
  user::TypeText(platform::WideFromUtf8(pick_ + "/nowhere"));
  Key(dialog, VK_RETURN);
  user::WritePresentedPng(dialog, testsupport::TestDir() + "/folder-dialog-error.png");
  EXPECT_TRUE(IsWindow(dialog)) << "no such folder: the dialog stays";
  for (int i = 0; i < 7; ++i) Key(dialog, VK_BACK);
  user::TypeText(L"alpha");
  ClickIn(dialog, kOk);
  browsed = Close();
  EXPECT_EQ(browsed.path, Windows("alpha"));
}

TEST_F(DrawnFolderDialog, CancelEscapeAndTheCloseBoxCancel) {
  const std::function<void(HWND)> cancels[] = {
      [](HWND dialog) { ClickIn(dialog, kCancel); },
      [](HWND dialog) { Key(dialog, VK_ESCAPE); },
      [](HWND dialog) { ClickIn(dialog, kCloseBox); },
  };
  for (const auto& cancel : cancels) {
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Key(dialog, VK_DOWN);
    cancel(dialog);
    EXPECT_FALSE(Close().item);
    EXPECT_EQ(user::FolderPickersShown().back().answer, L"cancel");
    EXPECT_FALSE(IsWindow(dialog));
  }
}

}  // namespace
