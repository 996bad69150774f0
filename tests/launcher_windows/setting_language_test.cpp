// A language chosen in the settings window over the real main window: confirmed, it reaches
// every window the launcher shows - the main window's texts, the tray menu and the settings
// window itself - once the settings window has closed.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/windows/setting_form.h"
#include "platform/testing/menus.h"
#include "platform/testing/tray.h"
#include "tests/launcher_windows/language_entry.h"
#include "tests/launcher_windows/main_form_fixture.h"
#include "ui/core/ui_globals.h"

namespace {

namespace input = platform::testing;

// Index of Thai among the languages.
constexpr int32_t kThai = 11;

class SettingLanguageTest : public windowstest::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    ConnectSettingsWindow(model_);
  }
  void TearDown() override {
    MainForm::openSettingsWindow = nullptr;
    MainFormTest::TearDown();
  }

  HWND OpenSettings() {
    ClickOn(L"btn_settings");
    Settle();
    return FindWindowW(SettingForm::kClassName, nullptr);
  }

  // On the UI thread: the settings window's object, while it lives.
  SettingForm* Form() {
    for (ui::Window* live : ui::UiGlobals::liveWindows) {
      if (auto* form = dynamic_cast<SettingForm*>(live)) return form;
    }
    return nullptr;
  }
  template <class T>
  static T* Named(ui::Window& window, const std::wstring& name) {
    std::wstring key = name;
    return window.GetRoot() ? dynamic_cast<T*>(window.GetRoot()->FindMatching(&ui::MatchNameVisitor, &key, 0))
                            : nullptr;
  }
  // The simulated user clicks the middle of a control of the settings window (in view: the
  // language combo is at the top of the page the window opens with).
  void ClickControl(HWND window, const std::wstring& name) {
    POINT point{-1, -1};
    ui_.RunAndWait([&] {
      ui::Window* owner = Form();
      ui::Control* control = owner ? Named<ui::Control>(*owner, name) : nullptr;
      if (!control) return;
      const RECT r = control->GetPosition();
      const POINT scroll = control->AncestorScrollOffset();
      point = input::ScreenPoint(window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2 - scroll.y});
    });
    ASSERT_NE(point.x, -1) << "no control " << std::string(name.begin(), name.end());
    input::Click(point);
    Settle();
  }
  // Opens the language drop-down and clicks the entry of that language.
  void ChooseLanguage(HWND settings, int32_t language) {
    ClickControl(settings, L"combo_set_language");
    HWND popup = nullptr;
    POINT entry{-1, -1};
    ui_.RunAndWait([&] {
      if (SettingForm* form = Form()) entry = windowstest::LanguageEntryPoint(*form, language, popup);
    });
    ASSERT_NE(popup, nullptr) << "the drop-down opened";
    ASSERT_NE(entry.x, -1);
    input::Click(entry);
    Settle();
    EXPECT_FALSE(IsWindow(popup));
  }

  // The shown text of a label of the settings window; empty when there is none.
  std::wstring SettingsText(const std::wstring& name) {
    std::wstring text;
    ui_.RunAndWait([&] {
      SettingForm* form = Form();
      if (auto* label = form ? Named<ui::Label>(*form, name) : nullptr) text = label->GetText();
    });
    return text;
  }

  std::vector<std::wstring> TrayMenuTexts() {
    DWORD thread = 0;
    ui_.RunAndWait([&] { thread = GetCurrentThreadId(); });
    std::vector<std::wstring> texts;
    EXPECT_TRUE(input::ClickTrayIcon(window_, 0, input::TrayClick::kRightClick));
    if (std::optional<input::TrackedMenu> menu = input::WaitForTrackedMenu(thread)) {
      for (const auto& item : menu->items) texts.push_back(item.text);
    }
    input::DismissMenu(thread);
    ui_.RunAndWait();
    return texts;
  }
};

TEST_F(SettingLanguageTest, AConfirmedLanguageReachesEveryWindow) {
  HWND settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(SettingsText(L"tab_name"), L"General");
  ChooseLanguage(settings, kThai);
  // Chosen, not yet confirmed: nothing follows yet.
  EXPECT_EQ(Text(L"btn_game"), L"Play");
  ClickControl(settings, L"btn_confirm");
  Settle();
  Settle();
  ASSERT_FALSE(IsWindow(settings));

  EXPECT_EQ(model_.Settings().languageCode, "th");
  // The game is not installed: the button, brought up to date, offers it in Thai.
  EXPECT_EQ(TextId(L"btn_game"), L"STRING_GET_GAME");
  EXPECT_EQ(Text(L"btn_game"), L"ติดตั้ง");
  EXPECT_EQ(TrayMenuTexts(), (std::vector<std::wstring>{L"เปิด", L"ออก"}));
  settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(SettingsText(L"tab_name"), L"ทั่วไป");
  PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle();
}

// Cancelled, the chosen language reaches no window.
TEST_F(SettingLanguageTest, ACancelledLanguageChangesNoWindow) {
  HWND settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  ChooseLanguage(settings, kThai);
  PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle();
  Settle();
  ASSERT_FALSE(IsWindow(settings));
  EXPECT_EQ(Text(L"btn_game"), L"Play");
  EXPECT_EQ(TrayMenuTexts(), (std::vector<std::wstring>{L"Open", L"Exit"}));
}

}  // namespace
