// The launcher's tray icon as the user meets it: there from the start to the exit, its menu in
// the user's language, open and exit from the menu, a double click, and the balloons other
// programs ask for.
#include "launcher/windows/notify_tray_data.h"

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/menus.h"
#include "platform/testing/tray.h"
#include "tests/launcher_windows/main_form_fixture.h"

namespace {

using platform::testing::TrayClick;

// The test body runs apart from the UI thread that owns the window, so these helpers either put
// code on that thread through ui_ or read what the platform's test layer has recorded.
class TrayTest : public windowstest::MainFormTest {
 protected:
  // GetCurrentThreadId answers for whichever thread calls it, so the call is made on the UI loop.
  // The wait also keeps the captured reference to id valid while the lambda runs.
  DWORD UiThreadId() {
    DWORD id = 0;
    ui_.RunAndWait([&id] { id = GetCurrentThreadId(); });
    return id;
  }
  // The user right-clicks the icon; the menu it opens, as the user sees it.
  std::optional<platform::testing::TrackedMenu> OpenTrayMenu() {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. Callers assert on the optional instead.
    EXPECT_TRUE(platform::testing::ClickTrayIcon(window_, 0, TrayClick::kRightClick));
    return platform::testing::WaitForTrackedMenu(UiThreadId());
  }
  std::vector<std::wstring> ItemTexts(const platform::testing::TrackedMenu& menu) {
    std::vector<std::wstring> texts;
    for (const auto& item : menu.items) texts.push_back(item.text);
    return texts;
  }
  // A balloon record as another program writes it.
  static std::vector<unsigned char> BalloonRecord(const std::u16string& title, const std::u16string& text,
                                                  const std::u16string& sound, HWND flash) {
    // The zero fill ends each text, since the copies below carry no terminator: "Corvanth" is 8
    // UTF-16 units, so 16 bytes are written and the next ones stay zero. Callers must keep each
    // text shorter than its field.
    std::vector<unsigned char> record(TrayBalloonRequest::kRecordSize, 0);
    std::memcpy(record.data() + TrayBalloonRequest::kTitleOffset, title.data(), title.size() * 2);
    std::memcpy(record.data() + TrayBalloonRequest::kTextOffset, text.data(), text.size() * 2);
    std::memcpy(record.data() + TrayBalloonRequest::kSoundOffset, sound.data(), sound.size() * 2);
    // Widened to 64 bits so that the field takes eight bytes whatever the size of a pointer in
    // this build.
    const uint64_t handle = reinterpret_cast<uintptr_t>(flash);
    std::memcpy(record.data() + TrayBalloonRequest::kFlashWindowOffset, &handle, sizeof handle);
    return record;
  }
  // Sent from a thread of its own, as another process's send arrives.
  void SendCopyData(std::vector<unsigned char> record, size_t size) {
    // SendMessageW returns only when the window procedure has answered, so the record outlives its
    // use. The size is passed apart from the record so that a test can announce fewer bytes than
    // the buffer holds.
    testsupport::RegisteredThread sender(9, zbase::MessageLoop::kDefault);
    HWND launcher = window_;
    sender.RunAndWait([&] {
      COPYDATASTRUCT data = {0, static_cast<DWORD>(size), record.data()};
      SendMessageW(launcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    });
  }
  std::vector<platform::testing::TrayIconEvent> Balloons() {
    std::vector<platform::testing::TrayIconEvent> balloons;
    for (const auto& event : platform::testing::TrayIconEvents()) {
      // The icon's own "add" and "delete" events are left out, so the count covers changes made to
      // an icon that is already there.
      if (event.command == L"modify") balloons.push_back(event);
    }
    return balloons;
  }
};

TEST_F(TrayTest, TheIconIsThereFromTheStartAndGoesWithTheExit) {
  const auto icons = platform::testing::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, window_);
  EXPECT_EQ(icons[0].callbackMessage, LauncherMessage::TrayNotify);
  EXPECT_EQ(icons[0].version, NOTIFYICON_VERSION_4);
  EXPECT_NE(GetPropW(window_, kTrayDataProperty), nullptr);

  Send(LauncherMessage::ExitLauncher);
  ASSERT_TRUE(Exited());
  EXPECT_TRUE(platform::testing::TrayIcons().empty());
  const auto events = platform::testing::TrayIconEvents();
  // front() and back() need at least one event, so an empty list must end the test here.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().command, L"add");
  EXPECT_EQ(events.back().command, L"delete");
}

TEST_F(TrayTest, TheMenuSpeaksTheUsersLanguage) {
  auto menu = OpenTrayMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->owner, window_);
  EXPECT_TRUE(menu->flags & TPM_BOTTOMALIGN);
  // Comparing whole lists fixes the number and order of the items as well as their words.
  EXPECT_EQ(ItemTexts(*menu), (std::vector<std::wstring>{L"Open", L"Exit"}));
  EXPECT_EQ(menu->items[0].id, LauncherMessage::ShowMain);
  EXPECT_EQ(menu->items[1].id, LauncherMessage::ExitLauncher);
  platform::testing::DismissMenu(UiThreadId());
  ui_.RunAndWait();

  // A language chosen later reaches the menu with the reloaded theme.
  for (const auto& [code, texts] : std::vector<std::pair<const wchar_t*, std::vector<std::wstring>>>{
           {L"th", {L"เปิด", L"ออก"}}, {L"ar", {L"فتح", L"خروج"}}, {L"ja", {L"開く", L"終了"}}}) {
    // The init-capture is needed because C++17 lambdas cannot capture a structured binding by
    // name.
    ui_.RunAndWait([this, code = code] { model_.ApplyLanguageChange(code); });
    Send(LauncherMessage::ThemeReloaded);
    menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(ItemTexts(*menu), texts);
    platform::testing::DismissMenu(UiThreadId());
    ui_.RunAndWait();
  }
}

TEST_F(TrayTest, OpenFromTheMenuShowsTheHiddenWindowAndStartsNothing) {
  model_.PublishCurrentState(kEnterGameStateId, kGameStage);
  Send(LauncherMessage::HideToTray);
  // Without this check, a window that was never hidden would satisfy the visibility test at the
  // end.
  ASSERT_FALSE(IsWindowVisible(window_));
  ASSERT_TRUE(OpenTrayMenu());
  ASSERT_TRUE(platform::testing::ChooseMenuItem(UiThreadId(), LauncherMessage::ShowMain));
  // The UI thread handles its messages first and the worker is drained second, so a check handed
  // from one to the other has had its turn before the list is expected to be empty.
  ui_.RunAndWait([] { platform::testing::PumpMessages(); });
  worker_.RunAndWait();
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(checksStarted_.empty());
}

TEST_F(TrayTest, ADoubleClickShowsTheWindowAndChecksTheLauncher) {
  model_.PublishCurrentState(kEnterGameStateId, kGameStage);
  Send(LauncherMessage::HideToTray);
  ASSERT_TRUE(platform::testing::ClickTrayIcon(window_, 0, TrayClick::kDoubleClick));
  ui_.RunAndWait([] { platform::testing::PumpMessages(); });
  worker_.RunAndWait();
  EXPECT_TRUE(IsWindowVisible(window_));
  // The published stage is kGameStage, yet the one check expected is for kLauncherStage: the
  // double click does not take its stage from the current state.
  EXPECT_EQ(checksStarted_, std::vector<int32_t>{kLauncherStage});
}

// The close question guards the close button; the tray's exit is the user's explicit word.
TEST_F(TrayTest, ExitFromTheMenuEndsTheLauncherWithoutTheQuestionEvenDuringADownload) {
  // The exit is tried with a game download entered and a pre-download present, so there is work
  // under way to cancel.
  Enter(kDownloadFilesStateId, kGameStage);
  model_.preDownloadExists = true;
  ASSERT_TRUE(OpenTrayMenu());
  ASSERT_TRUE(platform::testing::ChooseMenuItem(UiThreadId(), LauncherMessage::ExitLauncher));
  ASSERT_TRUE(Exited());
  EXPECT_TRUE(messageBoxes_.empty());
  EXPECT_TRUE(CancelRequested);
}

TEST_F(TrayTest, AnotherProgramsBalloonShowsFlashesAndSoundsWithoutHoldingAnyone) {
  // Sounds last until released: a sound played in the send would hold the sender and the UI.
  platform::testing::ScopedSoundHold hold;
  const std::u16string sound = u"C:\\Games\\Corvanth\\ready.wav";
  SendCopyData(BalloonRecord(u"Corvanth", u"ดาวน์โหลดเสร็จแล้ว", sound, window_), TrayBalloonRequest::kRecordSize);
  // Getting past this wait already shows that the UI loop was not held, because the sound would
  // last as long as the hold does.
  ui_.RunAndWait();
  EXPECT_EQ(hold.Playing(), 0u);

  const auto balloons = Balloons();
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].balloonTitle, L"Corvanth");
  EXPECT_EQ(balloons[0].balloonText, L"ดาวน์โหลดเสร็จแล้ว");
  // Only this bit is tested, so the balloon may carry other flags, such as an icon.
  EXPECT_TRUE(balloons[0].infoFlags & NIIF_RESPECT_QUIET_TIME);
  // The window expected here is the one whose handle travelled inside the record.
  EXPECT_EQ(platform::testing::WindowFlashes(),
            (std::vector<platform::testing::WindowFlash>{{window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 5, 0}}));
  const auto sounds = platform::testing::SoundsPlayed();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].sound, L"C:\\Games\\Corvanth\\ready.wav");
  // SND_ASYNC lets the play call return at once, which keeps both the sender and the UI free.
  EXPECT_TRUE(sounds[0].flags & SND_ASYNC);

  // The icon keeps what it was registered with; a later right click still opens the menu.
  EXPECT_EQ(platform::testing::TrayIcons().at(0).callbackMessage, LauncherMessage::TrayNotify);
  ASSERT_TRUE(OpenTrayMenu());
  platform::testing::DismissMenu(UiThreadId());
  ui_.RunAndWait();
}

TEST_F(TrayTest, ABalloonWithoutSoundFlashesOnlyAndAShortRecordIsIgnored) {
  // Empty strings leave their fields all zero. The record is still whole, so it must give one
  // balloon and one flash, but no sound.
  SendCopyData(BalloonRecord(u"", u"", u"", window_), TrayBalloonRequest::kRecordSize);
  // The buffer is full size and only the announced size is one byte short, so the size alone
  // decides that this record is dropped.
  SendCopyData(BalloonRecord(u"cut", u"short", u"x.wav", window_), TrayBalloonRequest::kRecordSize - 1);
  ui_.RunAndWait();
  const auto balloons = Balloons();
  ASSERT_EQ(balloons.size(), 1u) << "only the whole record";
  // The title tells which record got through: it would be "cut" had the short one been taken.
  EXPECT_EQ(balloons[0].balloonTitle, L"");
  // Both records name the same window, so a flash from the short one would make this two.
  EXPECT_EQ(platform::testing::WindowFlashes().size(), 1u);
  EXPECT_TRUE(platform::testing::SoundsPlayed().empty());
}

}  // namespace
