// The settings window as a person meets it: drawn from the carried layout over a main window on
// the launcher's UI thread, changed by the simulated user's clicks and keys, and confirmed or
// cancelled. What it leaves behind is read where the launcher keeps it: the model's settings,
// "save/EnvConfig.json", the auto-start value in the registry and the download manager's limit
// requests. The platform clock stands still; the tests move it.
#include "launcher/core/launcher_fonts.h"
#include "launcher/windows/setting_form.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/async_modal_runner.h"
#include "launcher/core/auto_start.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "launcher/windows/setting_pages.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/kernel/paths.h"
#include "platform/testing/clock.h"
#include "platform/testing/folder_picker.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/language_entry.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/registered_thread.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo.h"
#include "ui/controls/label.h"
#include "ui/controls/list_box.h"
#include "ui/controls/option.h"
#include "ui/controls/rich_edit.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace input = platform::testing;
using testsupport::FileBytes;
using testsupport::WriteFileBytes;

constexpr const wchar_t* kResourceFolder = L"resources\\";
constexpr const wchar_t* kThemeFolder = L"themes\\default";
constexpr const char* kEnvConfigPath = "save/EnvConfig.json";

bool Eventually(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The auto-start value as the registry holds it; empty when there is none.
std::wstring AutoStartValue() {
  for (const wchar_t* key : {kAutoStartKey, kAutoStartFallbackKey}) {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, kAutoStartValueName, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS) {
      return value;
    }
  }
  return L"";
}

class SettingFormTest : public testing::Test {
 protected:
  void SetUp() override {
    input::ResetUserInput();
    input::ClearFolderPickerAnswers();
    fs::create_directories("save");
    fs::create_directories("game");
    ui_.RunAndWait([this] {
      InstallUiHooks(model_, modelHooks_, launcherHooks_);
      modelHooks_.showMessageBox = [this](const MessageBoxRequest& request) { messageBoxes_.push_back(request); };
      modelHooks_.setSpeedLimit = [this](int32_t mode) { speedLimits_.push_back(mode); };
      modelHooks_.makePrepareState = [this](int32_t stage) -> std::unique_ptr<State> {
        checksStarted_.push_back(stage);
        return nullptr;
      };
      model_.SetHooks(modelHooks_);
      model_.OpenResourceZip();
      InstallLauncherFonts();  // as launcher.exe does before the framework starts
      launcherHooks_.initializeUi(kResourceFolder, kThemeFolder, L"en");
      mainWindow_ = windows_.CreateAt(RECT{100, 100, 1100, 800}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      model_.SetMainWindow(mainWindow_);
      model_.stateMachineStarted = true;
      model_.ChangeSettings([](EnvConfig& settings) {
        settings.gamePath = L"game";
        settings.languageType = 0;
        settings.closeToHide = false;
        settings.autoUpdate = true;
        settings.downloadLimit = false;
        settings.downloadSpeed = 4096;
        settings.predlcLimit = false;
        settings.predlcSpeed = 4096;
        settings.automaticStart = false;
      });
      model_.WriteEnvConfig();
    });
  }
  void TearDown() override {
    zav_comp::AsyncModalRunnerManager::Instance().CancelAll();
    ui_.RunAndWait([this] {
      if (IsWindow(dialog_)) DestroyWindow(dialog_);
      DestroyWindow(mainWindow_);
      model_.SetMainWindow(nullptr);
      launcherHooks_.shutdownUi();
      ui::LanguageTable::Instance().Clear();
    });
    input::ClearFolderPickerAnswers();
  }

  // Opens the window over the main window as the settings button does and lets its first
  // paint happen.
  HWND Open() {
    ui_.RunAndWait([&] {
      SettingForm* form = SettingForm::Open(model_, mainWindow_, [this](int32_t result) { answers_.push_back(result); });
      dialog_ = form ? form->GetHWND() : nullptr;
      input::PumpMessages();
    });
    LetTimePass(1s);
    return dialog_;
  }

  void LetTimePass(std::chrono::milliseconds total) {
    for (auto passed = 0ms; passed < total; passed += 16ms) {
      clock_.Advance(16ms);
      ui_.RunAndWait([] {
        ui::TimerService::Instance().Poll();
        input::PumpMessages();
      });
    }
  }

  void Settle() {
    ui_.RunAndWait([] { input::PumpMessages(); });
    ui_.RunAndWait();
  }

  // The window is gone once its fade-out is over.
  bool Closed() {
    return Eventually([&] {
      LetTimePass(100ms);
      return !IsWindow(dialog_);
    });
  }

  void With(const std::function<void(SettingForm&)>& work) {
    ui_.RunAndWait([&] {
      for (ui::Window* live : ui::UiGlobals::liveWindows) {
        if (live->GetHWND() != dialog_) continue;
        if (auto* form = dynamic_cast<SettingForm*>(live)) work(*form);
      }
    });
  }

  template <class T>
  static T* Named(SettingForm& form, const std::wstring& name) {
    std::wstring key = name;
    return form.GetRoot() ? dynamic_cast<T*>(form.GetRoot()->FindMatching(&ui::MatchNameVisitor, &key, 0)) : nullptr;
  }

  // The screen point at the middle of the named control, scrolling the pages until it is in
  // view.
  POINT CentreOf(const std::wstring& name) {
    POINT centre{-1, -1};
    With([&](SettingForm& form) {
      ui::Control* control = Named<ui::Control>(form, name);
      auto* pages = Named<ui::ListBox>(form, L"setting_pages");
      if (!control || !pages) return;
      const RECT view = pages->GetPosition();
      RECT rect = control->GetPosition();
      POINT scroll = control->AncestorScrollOffset();
      if (rect.top - scroll.y < view.top || rect.bottom - scroll.y > view.bottom) {
        pages->SetScrollPosY(pages->GetScrollPos().y + (rect.top - scroll.y) - view.top - 8);
        form.PaintWindow();
        scroll = control->AncestorScrollOffset();
      }
      centre = input::ScreenPoint(dialog_, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 - scroll.y});
    });
    return centre;
  }

  void ClickOn(const std::wstring& name) {
    const POINT point = CentreOf(name);
    ASSERT_NE(point.x, -1) << "no control " << std::string(name.begin(), name.end());
    input::Click(point);
    Settle();
  }

  // Opens the language combo and clicks the entry of that language index.
  void ChooseLanguage(int32_t languageIndex) {
    ClickOn(L"combo_set_language");
    HWND popup = nullptr;
    POINT entry{-1, -1};
    With([&](SettingForm& form) { entry = windowstest::LanguageEntryPoint(form, languageIndex, popup); });
    ASSERT_NE(popup, nullptr) << "the drop-down opened";
    ASSERT_NE(entry.x, -1);
    input::Click(entry);
    Settle();
    ASSERT_TRUE(Eventually([&] {
      Settle();
      return !IsWindow(popup);
    }));
  }

  // Changes every control of the general page away from the stored settings.
  void ChangeEveryGeneralSetting() {
    ChooseLanguage(15);
    ClickOn(L"checkbox_start");
    ClickOn(L"option_trayicon");
    ClickOn(L"option_off");
    ClickOn(L"option_limit_speed");
    ClickOn(L"predlc_option_limit_speed");
  }

  std::vector<int32_t> Answers() {
    std::vector<int32_t> answers;
    ui_.RunAndWait([&] { answers = answers_; });
    return answers;
  }

  input::ManualClock clock_;
  LauncherData model_;
  ModelHooks modelHooks_;
  LauncherHooks launcherHooks_;
  platformtest::LoggingWindowClass windows_;
  windowstest::UiThread ui_;
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  HWND mainWindow_ = nullptr;
  HWND dialog_ = nullptr;
  // Written on the UI thread.
  std::vector<int32_t> answers_;
  std::vector<MessageBoxRequest> messageBoxes_;
  std::vector<int32_t> speedLimits_;
  std::vector<int32_t> checksStarted_;
};

TEST_F(SettingFormTest, OpensModalOverTheMainWindowShowingTheStoredSettings) {
  model_.ChangeSettings([](EnvConfig& settings) {
    settings.closeToHide = true;
    settings.downloadLimit = true;
    settings.downloadSpeed = 2048;
    settings.languageType = 13;
  });
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(mainWindow_));
  With([&](SettingForm& form) {
    EXPECT_EQ(form.currentTab(), 0);
    EXPECT_TRUE(Named<ui::Option>(form, L"option_trayicon")->IsSelected());
    EXPECT_FALSE(Named<ui::Option>(form, L"option_exit")->IsSelected());
    EXPECT_TRUE(Named<ui::Option>(form, L"option_on")->IsSelected());
    EXPECT_TRUE(Named<ui::Option>(form, L"option_limit_speed")->IsSelected());
    ASSERT_NE(Named<ui::RichEdit>(form, L"text_speed"), nullptr);
    EXPECT_EQ(Named<ui::RichEdit>(form, L"text_speed")->GetText(), L"2048");
    EXPECT_TRUE(Named<ui::Control>(form, L"text_speed")->IsEnabled());
    EXPECT_FALSE(Named<ui::Control>(form, L"predlc_text_speed")->IsEnabled());
    auto* combo = Named<ui::Combo>(form, L"combo_set_language");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), SettingComponents::kShownLanguages);
    ASSERT_GE(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(combo->GetList()->GetItemAt(combo->GetSelectedIndex())->DataIdUtf8(), "13");
    EXPECT_EQ(Named<ui::Label>(form, L"text_game_path")->GetText(), L"game");
    EXPECT_EQ(Named<ui::Label>(form, L"label_launcher_version")->GetText(), L"Current version: 1.0.0");
  });
}

// Every control of the general page, changed by the user and confirmed, reaches the live
// settings, the settings file, the registry and the download manager once.
TEST_F(SettingFormTest, ConfirmAppliesEveryChangedSettingOnce) {
  ASSERT_NE(Open(), nullptr);
  ChangeEveryGeneralSetting();
  ClickOn(L"btn_confirm");
  // A second confirm while the window fades out applies nothing again.
  PostMessageW(dialog_, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle();
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_EQ(Answers(), std::vector<int32_t>{1});
  const EnvConfig live = model_.Settings();
  EXPECT_EQ(live.languageType, 15);
  EXPECT_EQ(live.languageCode, "de");
  EXPECT_TRUE(live.closeToHide);
  EXPECT_FALSE(live.autoUpdate);
  EXPECT_TRUE(live.downloadLimit);
  EXPECT_TRUE(live.predlcLimit);
  EXPECT_TRUE(live.automaticStart);
  EXPECT_TRUE(model_.languageChanged);
  const std::string file = FileBytes(kEnvConfigPath);
  EXPECT_NE(file.find("\"languageType\" : 15"), std::string::npos) << file;
  EXPECT_NE(file.find("\"closeToHide\" : true"), std::string::npos) << file;
  EXPECT_NE(file.find("\"automaticStart\" : true"), std::string::npos) << file;
  EXPECT_FALSE(AutoStartValue().empty()) << "the launcher starts with Windows";
  ui_.RunAndWait([&] { EXPECT_EQ(speedLimits_, (std::vector<int32_t>{0, 1})); });
  EXPECT_TRUE(IsWindowEnabled(mainWindow_));
}

TEST_F(SettingFormTest, SwitchingAutoStartOffRemovesTheRegistryValue) {
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"checkbox_start");
  ClickOn(L"btn_confirm");
  ASSERT_TRUE(Closed());
  ASSERT_FALSE(AutoStartValue().empty());
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"checkbox_start");
  ClickOn(L"btn_confirm");
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(AutoStartValue().empty());
  EXPECT_FALSE(model_.Settings().automaticStart);
}

TEST_F(SettingFormTest, ConfirmWithNothingChangedWritesNothing) {
  const std::string before = FileBytes(kEnvConfigPath);
  fs::remove(kEnvConfigPath);
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"btn_confirm");
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_FALSE(fs::exists(kEnvConfigPath));
  EXPECT_EQ(Answers(), std::vector<int32_t>{1});
  ui_.RunAndWait([&] { EXPECT_TRUE(speedLimits_.empty()); });
}

// However the window is left without Confirm, the settings and their file stay as they were.
TEST_F(SettingFormTest, EveryCancelLeavesTheSettingsFileByteIdentical) {
  struct Case {
    const char* name;
    std::function<void()> cancel;
  } cases[] = {
      {"cancel button", [this] { ClickOn(L"btn_cancel"); }},
      {"close box", [this] { ClickOn(L"btn_close"); }},
      {"escape", [this] { PostMessageW(dialog_, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"system close", [this] { PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"the main window hides to the tray",
       [this] { ui_.RunAndWait([this] { SendMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0); }); }},
  };
  const std::string before = FileBytes(kEnvConfigPath);
  const EnvConfig stored = model_.Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.RunAndWait([&] { answers_.clear(); });
    ASSERT_NE(Open(), nullptr);
    ChangeEveryGeneralSetting();
    c.cancel();
    Settle();
    ASSERT_TRUE(Closed());
    Settle();
    EXPECT_EQ(Answers(), std::vector<int32_t>{0});
    EXPECT_EQ(FileBytes(kEnvConfigPath), before);
    const EnvConfig live = model_.Settings();
    EXPECT_EQ(live.languageType, stored.languageType);
    EXPECT_EQ(live.closeToHide, stored.closeToHide);
    EXPECT_EQ(live.automaticStart, stored.automaticStart);
    EXPECT_TRUE(AutoStartValue().empty());
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
  }
  ui_.RunAndWait([&] { EXPECT_TRUE(speedLimits_.empty()); });
}

TEST_F(SettingFormTest, AStoredLanguageTheListLacksShowsEnglishAndIsKeptOnConfirm) {
  model_.ChangeSettings([](EnvConfig& settings) { settings.languageType = 20; });
  ASSERT_NE(Open(), nullptr);
  With([&](SettingForm& form) {
    auto* combo = Named<ui::Combo>(form, L"combo_set_language");
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
  });
  ClickOn(L"btn_confirm");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(model_.Settings().languageType, 20);
}

TEST_F(SettingFormTest, TheNoLimitOptionDisablesTheFieldAndKeepsTheSpeed) {
  model_.ChangeSettings([](EnvConfig& settings) {
    settings.downloadLimit = true;
    settings.downloadSpeed = 3000;
  });
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"option_nolimit_speed");
  With([&](SettingForm& form) {
    EXPECT_FALSE(Named<ui::Control>(form, L"text_speed")->IsEnabled());
    EXPECT_FALSE(form.settings.downloadLimit);
    EXPECT_EQ(form.settings.downloadSpeed, 3000);
  });
}

TEST_F(SettingFormTest, ChoosingATabScrollsItsPageToTheTopAndMarksItsLabel) {
  ASSERT_NE(Open(), nullptr);
  With([&](SettingForm& form) { form.SelectTab(2); });
  LetTimePass(1s);
  With([&](SettingForm& form) {
    auto* pages = Named<ui::ListBox>(form, L"setting_pages");
    ASSERT_GE(pages->ChildOffsets().size(), 3u);
    EXPECT_EQ(pages->GetScrollPos().y, pages->ChildOffsets()[2]);
    EXPECT_EQ(form.currentTab(), 2);
    for (int i = 0; i < 3; ++i) {
      auto* label = Named<SettingComponents::TabLabel>(form, std::to_wstring(i));
      ASSERT_TRUE(label && label->nameLabel);
      EXPECT_EQ(label->nameLabel->IsEnabled(), i != 2) << "the current tab's name shows in its own colour";
    }
  });
}

// The wheel over the pages scrolls them; the label of the page at the top becomes the current
// one, down and back up.
TEST_F(SettingFormTest, TurningTheWheelOverThePagesMovesTheCurrentTab) {
  ASSERT_NE(Open(), nullptr);
  int32_t secondPage = 0;
  With([&](SettingForm& form) { secondPage = Named<ui::ListBox>(form, L"setting_pages")->ChildOffsets().at(1); });
  input::MoveMouse(CentreOf(L"setting_pages"));
  const auto currentTabAfterWheel = [&](int notches) {
    for (int i = 0; i < std::abs(notches); ++i) input::TurnWheel(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
    Settle();
    LetTimePass(1s);
    int32_t current = -1;
    With([&](SettingForm& form) {
      current = form.currentTab();
      EXPECT_EQ(Named<ui::ListBox>(form, L"setting_btns")->GetSelectedIndex(), current) << "the label list follows";
      for (int i = 0; i < 3; ++i) {
        auto* label = Named<SettingComponents::TabLabel>(form, std::to_wstring(i));
        EXPECT_EQ(label->nameLabel->IsEnabled(), i != current);
      }
    });
    return current;
  };
  // Short of the second page the first stays current.
  EXPECT_EQ(currentTabAfterWheel(-(secondPage / WHEEL_DELTA)), 0);
  EXPECT_EQ(currentTabAfterWheel(-1), 1);
  EXPECT_EQ(currentTabAfterWheel(secondPage / WHEEL_DELTA + 1), 0);
}

}  // namespace

namespace {

const char* const kLookedAt[] = {"en", "th", "ar", "ja"};

// With CORVANTH_SETTING_PNG_DIR set, each page of the window is written there as
// "SettingForm-<language>-<page>.png" in English, Thai, Arabic and Japanese for a person to
// look at, and the language drop-down open as "SettingForm-<language>-combo.png".
TEST_F(SettingFormTest, WritesEachPageForAPersonToLookAt) {
  const char* pngDir = std::getenv("CORVANTH_SETTING_PNG_DIR");
  if (!pngDir) GTEST_SKIP() << "CORVANTH_SETTING_PNG_DIR is not set";
  for (const char* code : kLookedAt) {
    const std::wstring language(code, code + std::strlen(code));
    ui_.RunAndWait([&] { model_.ApplyLanguageChange(language); });
    ASSERT_NE(Open(), nullptr);
    for (int page = 0; page < 3; ++page) {
      With([&](SettingForm& form) { form.SelectTab(page); });
      LetTimePass(1s);
      EXPECT_TRUE(input::WritePresentedPng(dialog_, std::string(pngDir) + "/SettingForm-" + code + "-" +
                                                        std::to_string(page) + ".png"));
    }
    // The speed limits, at the bottom of the general page.
    With([&](SettingForm& form) { form.SelectTab(0); });
    LetTimePass(1s);
    CentreOf(L"option_nolimit_speed");
    LetTimePass(100ms);
    EXPECT_TRUE(input::WritePresentedPng(dialog_, std::string(pngDir) + "/SettingForm-" + code + "-0b.png"));
    With([&](SettingForm& form) { form.SelectTab(0); });
    LetTimePass(1s);
    ClickOn(L"combo_set_language");
    LetTimePass(500ms);
    HWND popup = FindWindowW(ui::CComboWnd::kClassName, nullptr);
    if (popup) {
      EXPECT_TRUE(input::WritePresentedPng(popup, std::string(pngDir) + "/SettingForm-" + code + "-combo.png"));
    }
    PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
    ASSERT_TRUE(Closed());
  }
}

}  // namespace

namespace {

// While the user types, only a value above the maximum is cut back, and the text is set only
// when it changes (the field reports its own changes too).
TEST(SpeedFieldTest, TypingCutsBackOnlyValuesAboveTheMaximum) {
  struct Case {
    const char* text;
    const char* shown;  // null: the text stays
  } cases[] = {
      {"", nullptr},           {"5", nullptr},           {"50", nullptr},
      {"10240", nullptr},      {"10241", "10240"},       {"20000", "10240"},
      {"2147483647", "10240"}, {"2147483648", "10240"},  {"99999999999", "10240"},
      {"00000000000050", "50"}, {"12345678901234567890123", "10240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> shown = SettingComponents::SpeedTextWhileTyping(c.text);
    if (!c.shown) {
      EXPECT_FALSE(shown.has_value());
    } else {
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(*shown, c.shown);
      EXPECT_FALSE(SettingComponents::SpeedTextWhileTyping(*shown).has_value()) << "setting it again changes nothing";
    }
  }
}

TEST(SpeedFieldTest, CommittingClampsToTheAcceptedRange) {
  struct Case {
    const char* text;
    int32_t committed;
  } cases[] = {
      {"", 100},           {"0", 100},           {"50", 100},          {"100", 100},
      {"4096", 4096},      {"10240", 10240},     {"10241", 10240},     {"2147483647", 10240},
      {"4294967396", 10240}, {"99999999999", 10240}, {"-5", 100},      {"-99999999999", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingComponents::SpeedOnCommit(c.text), c.committed);
  }
}

// A translation is never a format: its one string placeholder takes the version, and any
// other "%" is shown as it stands.
TEST_F(SettingFormTest, TheVersionLabelIsFilledNeverFormatted) {
  ui_.RunAndWait([] { ui::LanguageTable::Instance().SetOverride(L"STRING_VERSION_LABEL", L"%n%d v%s %s"); });
  model_.ChangeVersions([](VersionStrings& versions) {
    versions.launcherVersion = "1.2.3";
    versions.versionDisplayText = "1.0.77.13.5";
  });
  ASSERT_NE(Open(), nullptr);
  With([&](SettingForm& form) {
    EXPECT_EQ(Named<ui::Label>(form, L"label_launcher_version")->GetText(), L"%n%d v1.2.3 %s");
    EXPECT_EQ(Named<ui::Label>(form, L"label_game_version")->GetText(), L"%n%d v1.0.77.13.5 %s");
  });
}

// The game folder chosen in the picker is taken at once: shown, stored and written, even when
// the window is then cancelled.
TEST_F(SettingFormTest, TheGameFolderChosenInThePickerIsTakenAtOnce) {
  const std::string moved = fs::absolute("moved/Corvanth Game").string();
  WriteFileBytes(moved + "/ZEPH.exe", "game");
  const std::wstring chosen = platform::WindowsPathFromHost(moved);
  input::ChooseFolderInPicker(chosen);
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"btn_find_game");
  ASSERT_TRUE(Eventually([&] {
    Settle();
    return model_.Settings().gamePath == chosen;
  }));
  const auto pickers = input::FolderPickersShown();
  ASSERT_FALSE(pickers.empty());
  EXPECT_EQ(pickers.back().owner, dialog_);
  EXPECT_EQ(pickers.back().title, L"Select the game folder");
  EXPECT_EQ(pickers.back().flags, 0x43u);
  With([&](SettingForm& form) { EXPECT_EQ(Named<ui::Label>(form, L"text_game_path")->GetText(), chosen); });
  const std::string written = FileBytes(kEnvConfigPath);
  PostMessageW(dialog_, WM_KEYDOWN, VK_ESCAPE, 0);
  Settle();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(model_.Settings().gamePath, chosen);
  EXPECT_EQ(FileBytes(kEnvConfigPath), written) << "the cancel leaves the new folder stored";
  EXPECT_NE(written.find("Corvanth Game"), std::string::npos) << written;
}

TEST_F(SettingFormTest, AFolderWithoutTheGameIsRefusedWithAnErrorOverTheWindow) {
  const std::string empty = fs::absolute("empty").string();
  fs::create_directories(empty);
  const std::string before = FileBytes(kEnvConfigPath);
  input::ChooseFolderInPicker(platform::WindowsPathFromHost(empty));
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"btn_find_game");
  ASSERT_TRUE(Eventually([&] {
    Settle();
    bool shown = false;
    ui_.RunAndWait([&] { shown = !messageBoxes_.empty(); });
    return shown;
  }));
  ui_.RunAndWait([&] {
    EXPECT_EQ(messageBoxes_.back().owner, dialog_);
    EXPECT_EQ(messageBoxes_.back().contentKey, L"STRING_ERROR_INVALID_GAME_PATH");
  });
  EXPECT_EQ(model_.Settings().gamePath, L"game");
  EXPECT_EQ(FileBytes(kEnvConfigPath), before);
  EXPECT_TRUE(IsWindow(dialog_));
}

// Repair removes what a damaged installation may have spoiled and checks the game again.
TEST_F(SettingFormTest, RepairRemovesTheInstalledMapAndStartsAGameCheck) {
  WriteFileBytes("game/ZEPH.exe", "game");
  WriteFileBytes("game/version_map.txt", "{damaged");
  ASSERT_NE(Open(), nullptr);
  ClickOn(L"btn_repair_game");
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_FALSE(fs::exists("game/version_map.txt"));
  EXPECT_TRUE(fs::exists("game/ZEPH.exe"));
  EXPECT_EQ(Answers(), std::vector<int32_t>{0}) << "the window closes as cancelled";
  ASSERT_TRUE(Eventually([&] {
    bool started = false;
    ui_.RunAndWait([&] { started = !checksStarted_.empty(); });
    return started;
  }));
}

// While the game runs, repair deletes nothing: the game's window comes to the front and the
// launcher hides, or, without a window to bring forward, the user is told the game runs.
TEST_F(SettingFormTest, RepairIsRefusedWhileTheGameRuns) {
  WriteFileBytes("game/ZEPH.exe", "game");
  WriteFileBytes("game/version_map.txt", "{\"list\":{}}");
  HANDLE running = CreateMutexW(nullptr, FALSE, kGameInstanceMutex);
  ASSERT_NE(running, nullptr);

  ASSERT_NE(Open(), nullptr);
  ClickOn(L"btn_repair_game");
  Settle();
  ui_.RunAndWait([&] {
    ASSERT_EQ(messageBoxes_.size(), 1u);
    EXPECT_EQ(messageBoxes_.back().contentKey, L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE");
  });
  EXPECT_TRUE(IsWindow(dialog_)) << "the window stays open";
  EXPECT_TRUE(fs::exists("game/version_map.txt"));

  platformtest::LoggingWindowClass gameClass(kGameWindowClass);
  HWND game = nullptr;
  ui_.RunAndWait([&] { game = gameClass.CreateAt(RECT{1200, 0, 1400, 100}, WS_OVERLAPPEDWINDOW | WS_VISIBLE); });
  ClickOn(L"btn_repair_game");
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_TRUE(fs::exists("game/version_map.txt"));
  EXPECT_EQ(Answers(), std::vector<int32_t>{0});
  ui_.RunAndWait([&] { EXPECT_TRUE(checksStarted_.empty()); });
  EXPECT_TRUE(windows_.Last(mainWindow_, LauncherMessage::HideToTray).has_value()) << "the launcher hides";
  ui_.RunAndWait([&] { DestroyWindow(game); });
  CloseHandle(running);
}

// The update machine's notices keep the buttons' enabled states current.
TEST_F(SettingFormTest, TheButtonsFollowTheUpdateMachine) {
  struct Case {
    const char* name;
    int32_t id;
    int32_t stage;
    bool find;
    bool repairAndUpdates;
  } cases[] = {
      {"idle", kNoState, kNoState, true, true},
      {"a game download", 5, kGameStage, false, false},
      {"the launcher's own check", 1, kLauncherStage, true, false},
      {"the game is current", kEnterGameStateId, kGameStage, true, true},
      {"the last update failed", kExceptionStateId, kGameStage, true, true},
  };
  ASSERT_NE(Open(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_.PublishCurrentState(c.id, c.stage);
    SendMessageW(dialog_, LauncherMessage::RefreshTexts, 0, 0);
    With([&](SettingForm& form) {
      EXPECT_EQ(Named<ui::Control>(form, L"btn_find_game")->IsEnabled(), c.find);
      EXPECT_EQ(Named<ui::Control>(form, L"btn_repair_game")->IsEnabled(), c.repairAndUpdates);
      EXPECT_EQ(Named<ui::Control>(form, L"btn_game_update")->IsEnabled(), c.repairAndUpdates);
      EXPECT_EQ(Named<ui::Control>(form, L"btn_launcher_update")->IsEnabled(), c.repairAndUpdates);
    });
  }
}

}  // namespace

namespace {

class SpeedFieldWindowTest : public SettingFormTest {
 protected:
  void SetUp() override {
    SettingFormTest::SetUp();
    model_.ChangeSettings([](EnvConfig& settings) {
      settings.downloadLimit = true;
      settings.predlcLimit = true;
    });
    ASSERT_NE(Open(), nullptr);
  }

  // Clicks into the field and empties it with the keys a person would use.
  void ClearField(const wchar_t* name) {
    ClickOn(name);
    input::TypeKey(VK_END);
    for (int i = 0; i < 6; ++i) input::TypeKey(VK_BACK);
    Settle();
  }

  std::wstring FieldText(const wchar_t* name) {
    std::wstring text;
    With([&](SettingForm& form) {
      if (auto* field = Named<ui::RichEdit>(form, name)) text = field->GetText();
    });
    return text;
  }

  int32_t CopySpeed() {
    int32_t speed = -1;
    With([&](SettingForm& form) { speed = form.settings.downloadSpeed; });
    return speed;
  }
};

TEST_F(SpeedFieldWindowTest, TypingAboveTheMaximumIsCutBackAtOnce) {
  ClearField(L"text_speed");
  input::TypeText(L"20000");
  Settle();
  EXPECT_EQ(FieldText(L"text_speed"), L"10240");
  EXPECT_EQ(CopySpeed(), 4096) << "the copy changes when the field is left";
}

TEST_F(SpeedFieldWindowTest, LeavingTheFieldCommitsTheValueClamped) {
  ClearField(L"text_speed");
  input::TypeText(L"50");
  Settle();
  EXPECT_EQ(FieldText(L"text_speed"), L"50") << "values below the minimum may be typed";
  input::TypeKey(VK_ESCAPE);
  Settle();
  EXPECT_EQ(FieldText(L"text_speed"), L"100");
  EXPECT_EQ(CopySpeed(), 100);
  EXPECT_TRUE(IsWindow(dialog_)) << "Escape in the field only leaves it";
  input::TypeKey(VK_ESCAPE);
  Settle();
  ASSERT_TRUE(Closed()) << "a second Escape cancels the window";
  EXPECT_EQ(model_.Settings().downloadSpeed, 4096);
}

TEST_F(SpeedFieldWindowTest, EnterInTheFieldCommitsAndKeepsTheWindowOpen) {
  ClearField(L"text_speed");
  input::TypeKey(VK_RETURN);
  Settle();
  EXPECT_EQ(FieldText(L"text_speed"), L"100") << "an empty field commits 100";
  EXPECT_EQ(CopySpeed(), 100);
  EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(SpeedFieldWindowTest, EnterInThePreDownloadFieldCommitsAndConfirms) {
  ClearField(L"predlc_text_speed");
  input::TypeText(L"2500");
  input::TypeKey(VK_RETURN);
  Settle();
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_EQ(model_.Settings().predlcSpeed, 2500);
  EXPECT_EQ(Answers(), std::vector<int32_t>{1});
  ui_.RunAndWait([&] { EXPECT_EQ(speedLimits_, std::vector<int32_t>{1}); });
}

// A person reaches the speed field with Tab from the option above it and types at once: every
// key is queued before the window takes any, and the clock stands still (no animation or paint
// runs in between). The focus follows each Tab as it is taken, the field below the visible
// part of the pages is scrolled into view, and every character lands in it.
TEST_F(SpeedFieldWindowTest, TabThenTypingAtOnceLandsInTheSpeedField) {
  ClickOn(L"option_on");
  int32_t scrollBefore = -1;
  With([&](SettingForm& form) { scrollBefore = Named<ui::ListBox>(form, L"setting_pages")->GetScrollPos().y; });
  for (int i = 0; i < 6; ++i) input::TypeKey(VK_TAB);
  input::TypeKey(VK_END);
  for (int i = 0; i < 6; ++i) input::TypeKey(VK_BACK);
  input::TypeText(L"10240");
  input::TypeKey(VK_RETURN);
  Settle();
  EXPECT_EQ(FieldText(L"text_speed"), L"10240");
  EXPECT_EQ(CopySpeed(), 10240);
  // The view stays with the field while time passes (the caret and whatever animates).
  LetTimePass(1s);
  EXPECT_TRUE(IsWindow(dialog_));
  With([&](SettingForm& form) {
    auto* pages = Named<ui::ListBox>(form, L"setting_pages");
    auto* field = Named<ui::Control>(form, L"text_speed");
    const RECT view = pages->GetPosition();
    const RECT shown = field->GetPosition();
    const LONG scroll = field->AncestorScrollOffset().y;
    EXPECT_GT(pages->GetScrollPos().y, scrollBefore) << "the pages moved towards the field";
    EXPECT_GE(shown.top - scroll, view.top);
    EXPECT_LE(shown.bottom - scroll, view.bottom) << "the field is in view";
    EXPECT_EQ(form.currentTab(), 0);
  });
}

// Tab moves on from the speed field as from any other control, the field keeping its figure
// and taking no Tab character; with nothing focused (after Escape left the field) Tab enters
// the controls again, and Shift+Tab from the speed field comes back to the control before it.
TEST_F(SpeedFieldWindowTest, TabLeavesTheSpeedFieldAndEntersAWindowWithNothingFocused) {
  const auto focused = [&] {
    std::wstring name = L"(none)";
    With([&](SettingForm& form) {
      if (ui::Control* focus = form.GetFocusControl()) name = focus->GetName();
    });
    return name;
  };
  ClickOn(L"text_speed");
  ASSERT_EQ(focused(), L"text_speed");
  input::TypeKey(VK_TAB);
  Settle();
  const std::wstring next = focused();
  EXPECT_NE(next, L"text_speed") << "Tab leaves the field";
  EXPECT_NE(next, L"(none)");
  EXPECT_EQ(FieldText(L"text_speed"), L"4096");
  EXPECT_EQ(CopySpeed(), 4096);

  input::PressKey(VK_SHIFT);
  input::TypeKey(VK_TAB);
  input::ReleaseKey(VK_SHIFT);
  Settle();
  EXPECT_EQ(focused(), L"text_speed") << "Shift+Tab comes back";

  input::TypeKey(VK_ESCAPE);
  Settle();
  ASSERT_EQ(focused(), L"(none)");
  ASSERT_TRUE(IsWindow(dialog_));
  input::TypeKey(VK_TAB);
  Settle();
  EXPECT_NE(focused(), L"(none)") << "Tab enters the window's controls";
  EXPECT_TRUE(IsWindow(dialog_));
  EXPECT_EQ(Answers(), std::vector<int32_t>{});
}

}  // namespace