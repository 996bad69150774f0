// The install-path dialog and its folder picker as a person meets them: drawn from the carried
// layout over a main window on the launcher's UI thread, the picker answered by the simulated
// user while it blocks a thread of its own. The platform clock stands still, so a dialog that
// has answered stays in its fade-out until the test lets time pass.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/async_modal_runner.h"
#include "launcher/core/launcher_data.h"
#include "launcher/windows/box_presenter.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/setup_path_form.h"
#include "launcher/windows/size_text.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/testing/clock.h"
#include "platform/testing/drawn_texts.h"
#include "platform/testing/files.h"
#include "platform/testing/folder_picker.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/dialog_fixture.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/registered_thread.h"
#include "ui/controls/label.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"

namespace {

using namespace std::chrono_literals;
namespace input = platform::testing;
using windowstest::Eventually;

constexpr uint64_t kGiB = uint64_t{1} << 30;
// The marks round a figure in a sentence.
#define LRI L"\u2066"
#define PDI L"\u2069"

// What the dialog shows: the folder and the two figures, and the free figure's colour.
struct Shown {
  std::wstring path;
  std::wstring need;
  std::wstring free;
  std::wstring freeColor;
};

class SetupPathFormTest : public windowstest::DialogFixture {
 protected:
  void SetUp() override {
    input::ClearFolderPickerAnswers();
    input::SetDiskSpace(L'C', 100 * kGiB, 5 * kGiB);
    DialogFixture::SetUp();
    ui_.RunAndWait([this] {
      model_.ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"C:\\Stored\\Game"; });
    });
  }
  void TearDown() override {
    zav_comp::AsyncModalRunnerManager::Instance().CancelAll();
    DialogFixture::TearDown();
    input::ClearDiskSpace(L'C');
    input::ClearFolderPickerAnswers();
  }

  // Opens the dialog over the main window as the first install does, and waits for its first
  // paint and the end of its fade-in.
  HWND Open() {
    HWND dialog = nullptr;
    ui_.RunAndWait([&] {
      SetupPathForm* form = SetupPathForm::Open(model_, mainWindow_, [this](int result) { answers_.push_back(result); });
      dialog = form ? form->GetHWND() : nullptr;
      input::PumpMessages();
    });
    LetTimePass();
    return dialog;
  }

  void With(HWND dialog, const std::function<void(SetupPathForm&)>& work) { DialogFixture::With(dialog, work); }

  Shown Read(HWND dialog) {
    Shown shown;
    With(dialog, [&](SetupPathForm& form) {
      auto text = [&](const wchar_t* name) {
        auto* label = dynamic_cast<ui::Label*>(form.ControlByName(name));
        return label ? label->GetText() : L"(missing)";
      };
      shown.path = text(L"text_set_path");
      shown.need = text(L"lable_need_space");
      shown.free = text(L"lable_free_space");
      if (auto* label = dynamic_cast<ui::Label*>(form.ControlByName(L"lable_free_space"))) {
        shown.freeColor = label->StateTextColor(ui::ControlState::Normal);
      }
    });
    return shown;
  }

  // Clicks "btn_change" and waits until the picker is open on its own thread.
  void OpenPicker(HWND dialog) {
    const size_t before = input::FolderPickersShown().size();
    input::Click(CentreOf(dialog, L"btn_change"));
    Settle();
    ASSERT_TRUE(Eventually([&] { return input::FolderPickersShown().size() == before + 1; }));
  }

  // Waits until the open picker has taken its answer and the answer has reached the dialog.
  void PickerAnswered() {
    ASSERT_TRUE(Eventually([] {
      const auto pickers = input::FolderPickersShown();
      return !pickers.empty() && pickers.back().closed;
    }));
    Settle();
    Settle();
  }
};

// The dialog opens on the stored game folder as it stands, which is where Install without a
// change installs, with the room the game needs and the room free on its drive.
TEST_F(SetupPathFormTest, OpensOnTheStoredGameFolderWithItsDrivesFigures) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowEnabled(mainWindow_));
  const Shown shown = Read(dialog);
  EXPECT_EQ(shown.path, L"C:\\Stored\\Game");
  EXPECT_EQ(shown.need, L"Space required: " LRI L"4.00G" PDI);
  EXPECT_EQ(shown.free, L"Space available: " LRI L"5.00G" PDI);
  EXPECT_EQ(shown.freeColor, L"graya2");
  input::TypeKey(VK_RETURN);
  Settle();
  EXPECT_EQ(answers_, std::vector<int>{1});
  EXPECT_EQ(model_.Settings().gamePath, L"C:\\Stored\\Game");
  ASSERT_TRUE(FadeOut(dialog));
  EXPECT_TRUE(IsWindowEnabled(mainWindow_));
}

// The free figure's unit and colour follow the room free: red below the 4 GiB the game needs.
TEST_F(SetupPathFormTest, TheFreeFigureShowsItsUnitAndWarnsBelowTheNeed) {
  struct Case {
    uint64_t freeBytes;
    const wchar_t* text;
    const wchar_t* color;
  } cases[] = {
      {5 * kGiB, L"Space available: " LRI L"5.00G" PDI, L"graya2"},
      {4 * kGiB, L"Space available: " LRI L"4.00G" PDI, L"graya2"},
      {3 * kGiB, L"Space available: " LRI L"3.00G" PDI, L"red"},
      {500 * (uint64_t{1} << 20), L"Space available: " LRI L"500.00M" PDI, L"red"},
      {100 * 1024, L"Space available: " LRI L"100.00KB" PDI, L"red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freeBytes);
    input::SetDiskSpace(L'C', 100 * kGiB, c.freeBytes);
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const Shown shown = Read(dialog);
    EXPECT_EQ(shown.free, c.text);
    EXPECT_EQ(shown.freeColor, c.color);
    input::TypeKey(VK_ESCAPE);
    Settle();
    ASSERT_TRUE(FadeOut(dialog));
  }
  EXPECT_EQ(answers_, (std::vector<int>(std::size(cases), 0)));
}

// The picker blocks a thread of its own: while it is open the dialog goes on answering and
// painting. The folder chosen becomes the game folder at once: "Corvanth Game" inside it,
// written to the settings, with that drive's figures, even when the dialog is then cancelled.
TEST_F(SetupPathFormTest, TheFolderChosenInTheBlockingPickerBecomesTheGameFolder) {
  input::SetDiskSpace(L'D', 500 * kGiB, 3 * kGiB);
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  OpenPicker(dialog);
  const auto pickers = input::FolderPickersShown();
  EXPECT_EQ(pickers.back().owner, dialog);
  EXPECT_EQ(pickers.back().title, L"Select the game folder");
  EXPECT_EQ(pickers.back().flags, 0x43u);
  EXPECT_FALSE(pickers.back().closed);

  // The UI thread is free: it handles messages and paints while the picker waits.
  const int presentsBefore = input::ReadPresentedWindow(dialog)->presents;
  With(dialog, [](SetupPathForm& form) { form.ControlByName(L"text_set_path")->Invalidate(); });
  Settle();
  EXPECT_GT(input::ReadPresentedWindow(dialog)->presents, presentsBefore);
  EXPECT_FALSE(input::FolderPickersShown().back().closed);

  input::ChooseFolderInPicker(L"D:\\Games");
  PickerAnswered();
  Shown shown = Read(dialog);
  EXPECT_EQ(shown.path, L"D:\\Games\\Corvanth Game");
  EXPECT_EQ(shown.free, L"Space available: " LRI L"3.00G" PDI);
  EXPECT_EQ(shown.freeColor, L"red");
  EXPECT_EQ(model_.Settings().gamePath, L"D:\\Games\\Corvanth Game");

  // A drive root gives no doubled separator.
  OpenPicker(dialog);
  input::ChooseFolderInPicker(L"D:\\");
  PickerAnswered();
  EXPECT_EQ(Read(dialog).path, L"D:\\Corvanth Game");

  input::TypeKey(VK_ESCAPE);
  Settle();
  EXPECT_EQ(answers_, std::vector<int>{0});
  EXPECT_EQ(model_.Settings().gamePath, L"D:\\Corvanth Game") << "kept although the dialog was cancelled";
  ASSERT_TRUE(FadeOut(dialog));
  input::ClearDiskSpace(L'D');
}

// Cancelling the picker, choosing an item without a file-system path, or a folder whose drive
// cannot tell its free space changes nothing; the last one says so in the error box.
TEST_F(SetupPathFormTest, APickerWithoutAUsableFolderChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> answer;
    bool errorBox;
  } cases[] = {
      {"cancel", [] { input::CancelFolderPicker(); }, false},
      {"unreadable item", [] { input::ChooseUnreadableItemInPicker(); }, false},
      {"no drive letter", [] { input::ChooseFolderInPicker(L"\\\\server\\share"); }, true},
  };
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPicker(dialog);
    c.answer();
    PickerAnswered();
    const Shown shown = Read(dialog);
    EXPECT_EQ(shown.path, L"C:\\Stored\\Game");
    EXPECT_EQ(shown.free, L"Space available: " LRI L"5.00G" PDI);
    EXPECT_EQ(model_.Settings().gamePath, L"C:\\Stored\\Game");
    HWND box = FindWindowW(MsgBox::kClassName, nullptr);
    EXPECT_EQ(box != nullptr, c.errorBox);
    if (box) {
      PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
      Settle();
      ASSERT_TRUE(FadeOut(box));
      EXPECT_TRUE(IsWindowEnabled(dialog)) << "the box over the dialog gives it back";
    }
  }
  EXPECT_TRUE(answers_.empty());
}

// At exit the runner ends a picker that is still open: it closes as a cancel and the dialog
// hears nothing from it.
TEST_F(SetupPathFormTest, APickerStillOpenAtExitIsCancelled) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  OpenPicker(dialog);
  zav_comp::AsyncModalRunnerManager::Instance().CancelAll();
  const auto pickers = input::FolderPickersShown();
  ASSERT_TRUE(pickers.back().closed);
  EXPECT_EQ(pickers.back().answer, L"quit");
  Settle();
  EXPECT_EQ(Read(dialog).path, L"C:\\Stored\\Game");
  EXPECT_EQ(zav_comp::AsyncModalRunnerManager::Instance().RunnerCount(), 0u);
}

// A translation is never a format: a stray "%n" or "%d" in it is shown as it stands, and only
// its one string placeholder takes the figure.
TEST_F(SetupPathFormTest, ATranslationWithStrayPercentSignsIsNotAFormat) {
  ui_.RunAndWait([] { ui::LanguageTable::Instance().SetOverride(L"STRING_INSTALL_FREE_SPACE", L"%n%d free: %ls %s"); });
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Read(dialog).free, L"%n%d free: " LRI L"5.00G" PDI L" %s");
}

// In every language the words and the figure stand one space apart, or follow a full-width
// colon directly: never glued to a colon, never two blanks (a short figure's padding).
TEST_F(SetupPathFormTest, EveryLanguageSpacesItsFiguresFromTheWords) {
  for (const char* code : {"en", "zh_CN", "ja", "ko", "zh_TW", "vi", "fr", "id", "it", "es", "tr", "th", "pt_BR", "ar",
                           "ru", "de", "pl", "ms"}) {
    SCOPED_TRACE(code);
    const std::wstring language(code, code + std::strlen(code));
    ui_.RunAndWait([&] { model_.ApplyLanguageChange(language); });
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const Shown shown = Read(dialog);
    for (const std::wstring& text : {shown.need, shown.free}) {
      const size_t figure = text.find(L'\u2066');
      ASSERT_NE(figure, std::wstring::npos) << testing::PrintToString(text);
      ASSERT_GT(figure, 0u);
      const wchar_t before = text[figure - 1];
      EXPECT_TRUE(before == L' ' || before == L'\uff1a') << testing::PrintToString(text);
      EXPECT_NE(text[figure + 1], L' ') << testing::PrintToString(text);
      EXPECT_EQ(text.find(L"  "), std::wstring::npos) << testing::PrintToString(text);
    }
    input::TypeKey(VK_ESCAPE);
    Settle();
    ASSERT_TRUE(FadeOut(dialog));
  }
}

// A right-to-left title is right-aligned and so ends beside the close box that shares its row:
// in Arabic a clear gap stays between its last drawn letter and the box.
TEST_F(SetupPathFormTest, ARightAlignedTitleKeepsClearOfTheCloseBox) {
  input::KeepDrawnTexts(true);
  ui_.RunAndWait([&] { model_.ApplyLanguageChange(L"ar"); });
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::wstring title;
  RECT closeBox = {};
  With(dialog, [&](SetupPathForm& form) {
    title = model_.LanguageText(L"STRING_INSTALL_GAME");
    ui::Control* close = form.ControlByName(L"btn_close");
    ASSERT_NE(close, nullptr);
    closeBox = close->GetPosition();
    InvalidateRect(dialog, nullptr, FALSE);
    SendMessageW(dialog, WM_PAINT, 0, 0);
  });
  std::vector<input::DrawnText> drawn = input::DrawnTexts(dialog);
  input::KeepDrawnTexts(false);
  const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const input::DrawnText& text) { return text.text == title; });
  ASSERT_NE(found, drawn.end());
  EXPECT_LE(found->box.right + 24, closeBox.left) << found->box.right << " against " << closeBox.left;
}

const char* const kLookedAt[] = {"en", "th", "ar", "ja"};

// With CORVANTH_SETUP_PNG_DIR set, the dialog is written there as "SetupPathForm-<language>.png"
// in English, Thai, Arabic and Japanese for a person to look at.
TEST_F(SetupPathFormTest, WritesTheDialogForAPersonToLookAt) {
  const char* pngDir = std::getenv("CORVANTH_SETUP_PNG_DIR");
  if (!pngDir) GTEST_SKIP() << "CORVANTH_SETUP_PNG_DIR is not set";
  std::filesystem::create_directories(pngDir);
  input::SetDiskSpace(L'C', 100 * kGiB, 3 * kGiB);
  for (const char* code : kLookedAt) {
    const std::wstring language(code, code + std::strlen(code));
    ui_.RunAndWait([&] { model_.ApplyLanguageChange(language); });
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(input::WritePresentedPng(dialog, std::string(pngDir) + "/SetupPathForm-" + code + ".png"));
    input::TypeKey(VK_ESCAPE);
    Settle();
    ASSERT_TRUE(FadeOut(dialog));
  }
}

TEST(WindowSizeTextTest, ChoosesItsUnitByTheCount) {
  EXPECT_EQ(SizeText(uint64_t{3} << 30), L" 3.00G");
  EXPECT_EQ(SizeText((uint64_t{1} << 30) - 1), L"1024.00M");
  EXPECT_EQ(SizeText(uint64_t{1} << 20), L" 1.00M");
  EXPECT_EQ(SizeText((uint64_t{1} << 20) - 1024), L"1023.00KB");
  EXPECT_EQ(SizeText(uint64_t{0}), L" 0.00KB");
}

}  // namespace
