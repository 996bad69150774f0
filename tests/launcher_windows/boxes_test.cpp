// The message box and the options box as a person meets them: drawn from the carried layouts
// over a main window on the launcher's UI thread, requested through LauncherData from the
// worker, and answered with the simulated mouse and keyboard. The platform clock stands still,
// so a box that has answered stays in its fade-out until the test lets time pass.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/box_presenter.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/options_box.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/testing/clock.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/dialog_fixture.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/registered_thread.h"
#include "ui/controls/button.h"
#include "ui/controls/option.h"
#include "ui/core/box.h"
#include "ui/core/language_table.h"
#include "ui/core/state_images.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"

namespace {

using namespace std::chrono_literals;
namespace input = platform::testing;
using windowstest::Eventually;

// The dialog fixture with the worker's requests for boxes.
class BoxesTest : public windowstest::DialogFixture {
 protected:
  std::function<void(int)> Recorder() {
    return [this](int result) {
      answers_.push_back(result);
      answerThreads_.push_back(GetCurrentThreadId());
    };
  }

  // Asks for a box from the worker, as the update states do, and waits until it shows.
  HWND AskFromWorker(const std::wstring& noKey, const std::wstring& yesKey) {
    worker_.RunAndWait([&] {
      model_.ShowMessageBox(nullptr, L"STRING_ERROR_NOTICE", L"STRING_ERROR_UPDATE", noKey, yesKey, Recorder());
    });
    return WaitForBox(MsgBox::kClassName);
  }

  HWND WaitForBox(const wchar_t* className) {
    HWND box = nullptr;
    Eventually([&] { return (box = FindWindowW(className, nullptr)) != nullptr; });
    // Its first paint has arranged the controls; then its fade-in runs to the end.
    ui_.RunAndWait([] { input::PumpMessages(); });
    LetTimePass();
    return box;
  }

  int RefreshNotices() const {
    int count = 0;
    for (UINT message : windows_.MessagesOf(mainWindow_)) count += message == LauncherMessage::RefreshTexts;
    return count;
  }

  std::vector<DWORD> answerThreads_;
};

// What the box shows of a request's buttons: which are visible, which has the focus, and the
// texts of the layout's labels.
TEST_F(BoxesTest, EachRequestShowsItsButtonsAndFocusesTheFirstShown) {
  struct Case {
    const wchar_t* noKey;
    const wchar_t* yesKey;
    bool noShown;
    bool yesShown;
    const wchar_t* focused;
  } cases[] = {
      {L"STRING_CANCEL", L"STRING_ERROR_RETRY", true, true, L"btn_yes"},
      {L"", L"STRING_CONFIRM", false, true, L"btn_yes"},
      {L"STRING_CANCEL", L"", true, false, L"btn_no"},
      {L"", L"", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "no '" << c.noKey << "', yes '" << c.yesKey << "'");
    HWND box = AskFromWorker(c.noKey, c.yesKey);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(model_.messageBoxOpen);
    EXPECT_FALSE(IsWindowEnabled(mainWindow_));
    With<MsgBox>(box, [&](MsgBox& msgBox) {
      auto* yes = dynamic_cast<ui::Button*>(msgBox.ControlByName(L"btn_yes"));
      auto* no = dynamic_cast<ui::Button*>(msgBox.ControlByName(L"btn_no"));
      auto* title = dynamic_cast<ui::Label*>(msgBox.ControlByName(L"title"));
      ASSERT_TRUE(yes && no && title);
      EXPECT_EQ(yes->IsVisible(), c.yesShown);
      EXPECT_EQ(no->IsVisible(), c.noShown);
      EXPECT_EQ(title->GetText(), L"Error");
      EXPECT_EQ(yes->GetText(), c.yesShown ? model_.LanguageText(c.yesKey) : L"");
      ui::Control* focus = msgBox.GetFocusControl();
      EXPECT_EQ(focus ? focus->name : L"", c.focused ? c.focused : L"");
    });
    input::TypeKey(VK_ESCAPE);
    Settle();
    EXPECT_EQ(answers_, std::vector<int>{0});
    answers_.clear();
    ASSERT_TRUE(FadeOut(box));
  }
}

// Every way to answer gives exactly one answer on the UI thread, however the user goes on
// during the fade-out; the owner comes back enabled with the focus and the main window is told
// to refresh its texts.
TEST_F(BoxesTest, EveryAnswerArrivesOnceOnTheUiThread) {
  enum Way { kClickYes, kClickNo, kDoubleClickYes, kEnter, kTabEnter, kSpace, kEscape, kSystemClose };
  struct Case {
    const char* name;
    Way way;
    int expected;
  } cases[] = {
      {"click yes", kClickYes, 1},  {"click no", kClickNo, 0},    {"double click yes", kDoubleClickYes, 1},
      {"Enter", kEnter, 1},         {"Tab, Enter", kTabEnter, 0}, {"Space", kSpace, 1},
      {"Escape", kEscape, 0},       {"system close", kSystemClose, 0},
  };
  int refreshes = RefreshNotices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND box = AskFromWorker(L"STRING_CANCEL", L"STRING_ERROR_RETRY");
    ASSERT_NE(box, nullptr);
    const POINT yes = CentreOf(box, L"btn_yes");
    const POINT no = CentreOf(box, L"btn_no");
    switch (c.way) {
      case kClickYes: input::Click(yes); break;
      case kClickNo: input::Click(no); break;
      case kDoubleClickYes: input::Click(yes); input::Click(yes); break;
      case kEnter: input::TypeKey(VK_RETURN); break;
      case kTabEnter: input::TypeKey(VK_TAB); input::TypeKey(VK_RETURN); break;
      case kSpace: input::TypeKey(VK_SPACE); break;
      case kEscape: input::TypeKey(VK_ESCAPE); break;
      case kSystemClose: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    Settle();
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
    // A double click's second press lands on the fading box and activates it again.
    if (c.way != kDoubleClickYes) {
      EXPECT_EQ(input::FocusWindowOf(uiThread_), mainWindow_);
    }
    // Still fading: everything else the user does now answers nothing.
    ASSERT_TRUE(IsWindow(box));
    input::Click(yes);
    input::Click(no);
    input::TypeKey(VK_RETURN);
    input::TypeKey(VK_ESCAPE);
    PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
    EXPECT_EQ(answers_, std::vector<int>{c.expected});
    EXPECT_EQ(answerThreads_, std::vector<DWORD>{uiThread_});
    EXPECT_FALSE(model_.messageBoxOpen);
    EXPECT_EQ(RefreshNotices(), ++refreshes);
    ASSERT_TRUE(FadeOut(box));
    answers_.clear();
    answerThreads_.clear();
  }
}

TEST_F(BoxesTest, ClickingATextAnswersNothing) {
  HWND box = AskFromWorker(L"STRING_CANCEL", L"STRING_ERROR_RETRY");
  ASSERT_NE(box, nullptr);
  input::Click(CentreOf(box, L"title"));
  input::Click(CentreOf(box, L"content"));
  Settle();
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_TRUE(model_.messageBoxOpen);
}

TEST_F(BoxesTest, SwappedLooksPutTheGreyImagesOnTheYesButton) {
  MessageBoxRequest request;
  request.titleKey = L"STRING_NOTICE";
  request.contentKey = L"STRING_CLOSE_CONFIRM_FOR_DOWNLOAD";
  request.noKey = L"STRING_CANCEL";
  request.yesKey = L"STRING_CONFIRM";
  request.swapButtonLooks = true;
  model_.ShowMessageBox(request);
  HWND box = WaitForBox(MsgBox::kClassName);
  ASSERT_NE(box, nullptr);
  With<MsgBox>(box, [](MsgBox& msgBox) {
    auto* yes = dynamic_cast<ui::Button*>(msgBox.ControlByName(L"btn_yes"));
    auto* no = dynamic_cast<ui::Button*>(msgBox.ControlByName(L"btn_no"));
    ASSERT_TRUE(yes && no);
    EXPECT_NE(yes->stateImages.Group(0)->Find(ui::ControlState::Normal)->spec.imageName.find(L"gray"), std::wstring::npos);
    EXPECT_NE(no->stateImages.Group(0)->Find(ui::ControlState::Hot)->spec.imageName.find(L"blue"), std::wstring::npos);
    EXPECT_EQ(yes->GetText(), L"OK");
    EXPECT_EQ(no->GetText(), L"Cancel");
  });
}

// A box that cannot be shown leaves no mark behind: the automatic update would wait for it for
// the rest of the run otherwise.
TEST_F(BoxesTest, ABoxThatCannotBeShownClearsTheOpenMarkAndNeverAnswers) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"no main window", [this] { ui_.RunAndWait([this] { model_.SetMainWindow(nullptr); }); }},
      {"a main window that is gone",
       [this] { model_.SetMainWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7fff0))); }},
      {"no layout", [this] { ui_.RunAndWait([] { ui::UiGlobals::CloseResourceZip(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    worker_.RunAndWait([&] {
      model_.ShowMessageBox(nullptr, L"STRING_ERROR_NOTICE", L"STRING_ERROR_UPDATE", L"", L"STRING_CONFIRM",
                            Recorder());
    });
    Settle();
    EXPECT_EQ(FindWindowW(MsgBox::kClassName, nullptr), nullptr);
    EXPECT_FALSE(model_.messageBoxOpen);
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
    EXPECT_TRUE(answers_.empty());
    model_.SetMainWindow(mainWindow_);
  }
}

// The options box: the first option starts selected; OK, Enter on OK and the system close
// answer the selected index once; Escape answers nothing.
TEST_F(BoxesTest, TheOptionsBoxAnswersTheChosenOptionOnceOrNothing) {
  enum Way { kClickOk, kEnter, kSystemClose, kEscape };
  struct Case {
    const char* name;
    int choose;  // -1: none
    int chooseAgain;
    Way way;
    std::vector<int> expected;
  } cases[] = {
      {"OK without a choice", -1, -1, kClickOk, {0}},
      {"second option, OK", 1, -1, kClickOk, {1}},
      {"second option twice, Enter", 1, 1, kEnter, {1}},
      {"second then first, OK", 1, 0, kClickOk, {0}},
      {"second option, system close", 1, -1, kSystemClose, {1}},
      {"second option, Escape", 1, -1, kEscape, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    worker_.RunAndWait([&] {
      model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shutdown_options",
                            {L"STRING_SHUT_OPTION_TRAYICON", L"STRING_SHUT_OPTION_EXIT"}, L"STRING_CONFIRM",
                            Recorder());
    });
    HWND box = WaitForBox(OptionsBox::kClassName);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(IsWindowEnabled(mainWindow_));
    std::vector<POINT> options;
    With<OptionsBox>(box, [&](OptionsBox& optionsBox) {
      auto* list = dynamic_cast<ui::Box*>(optionsBox.ControlByName(L"option_vlist"));
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetCount(), 2);
      for (int i = 0; i < 2; ++i) {
        auto* option = dynamic_cast<ui::Option*>(list->GetItemAt(i));
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->IsSelected(), i == 0);
        EXPECT_EQ(option->GetText(), model_.LanguageText(i == 0 ? L"STRING_SHUT_OPTION_TRAYICON" : L"STRING_SHUT_OPTION_EXIT"));
        const RECT rect = option->GetPosition();
        options.push_back(input::ScreenPoint(box, POINT{rect.left + 10, (rect.top + rect.bottom) / 2}));
      }
      ASSERT_NE(optionsBox.GetFocusControl(), nullptr);
      EXPECT_EQ(optionsBox.GetFocusControl()->name, L"btn_ok");
    });
    ASSERT_EQ(options.size(), 2u);
    if (c.choose >= 0) input::Click(options[c.choose]);
    if (c.chooseAgain >= 0) input::Click(options[c.chooseAgain]);
    // The clicks reach the box as input; a posted close must not overtake them.
    Settle();
    const POINT ok = CentreOf(box, L"btn_ok");
    switch (c.way) {
      case kClickOk: input::Click(ok); break;
      case kEnter: With<OptionsBox>(box, [](OptionsBox& b) { b.ControlByName(L"btn_ok")->RequestFocus(); });
                   input::TypeKey(VK_RETURN); break;
      case kSystemClose: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case kEscape: input::TypeKey(VK_ESCAPE); break;
    }
    Settle();
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
    EXPECT_EQ(input::FocusWindowOf(uiThread_), mainWindow_);
    // During the fade-out nothing answers again.
    input::Click(ok);
    PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
    EXPECT_EQ(answers_, c.expected);
    ASSERT_TRUE(FadeOut(box));
    answers_.clear();
  }
}

}  // namespace

namespace {

// Every control of the tree below `control` lies inside `room`; the first that does not, by name.
std::string FirstOutside(ui::Control* control, const RECT& room) {
  auto* box = dynamic_cast<ui::Box*>(control);
  if (!box) return std::string();
  for (int32_t i = 0; i < box->GetCount(); ++i) {
    ui::Control* child = box->GetItemAt(i);
    if (!child->IsVisible()) continue;
    const RECT rect = child->GetPosition();
    if (rect.left < room.left || rect.top < room.top || rect.right > room.right || rect.bottom > room.bottom) {
      return std::string(child->name.begin(), child->name.end()) + " at " + std::to_string(rect.left) + "," +
             std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom);
    }
    const std::string inner = FirstOutside(child, room);
    if (!inner.empty()) return inner;
  }
  return std::string();
}

const char* const kAllLanguages[] = {"en", "zh_CN", "ja", "ko", "zh_TW", "vi", "fr", "id", "it",
                                     "es", "tr", "th", "pt_BR", "ar", "ru", "de", "pl", "ms"};

}  // namespace

// In every language both boxes keep their texts and buttons inside the panel, within its
// padding: a long translation grows a label or a button, never past the panel's edge. With
// CORVANTH_BOX_PNG_DIR set, each box is also written there as "<class>-<language>.png" for a
// person to look at.
TEST_F(BoxesTest, EveryLanguageFitsThePanel) {
  const char* pngDir = std::getenv("CORVANTH_BOX_PNG_DIR");
  if (pngDir) std::filesystem::create_directories(pngDir);
  const auto check = [&](HWND box, const std::string& name) {
    ui_.RunAndWait([&] {
      for (ui::Window* live : ui::UiGlobals::liveWindows) {
        if (live->GetHWND() != box) continue;
        auto* root = dynamic_cast<ui::Box*>(live->GetRoot());
        ASSERT_NE(root, nullptr);
        auto* panel = dynamic_cast<ui::Box*>(root->GetItemAt(0));
        ASSERT_NE(panel, nullptr);
        const RECT room = panel->GetContentRect();
        EXPECT_EQ(FirstOutside(panel, room), "") << name << " in " << room.left << "," << room.top << ","
                                                 << room.right << "," << room.bottom;
      }
    });
    if (pngDir) {
      EXPECT_TRUE(input::WritePresentedPng(box, std::string(pngDir) + "/" + name + ".png"));
    }
  };
  for (const char* code : kAllLanguages) {
    SCOPED_TRACE(code);
    const std::wstring language(code, code + std::strlen(code));
    ui_.RunAndWait([&] { model_.ApplyLanguageChange(language); });
    MessageBoxRequest request;
    request.titleKey = L"STRING_NOTICE";
    request.contentKey = L"STRING_CLOSE_CONFIRM_FOR_DOWNLOAD";
    request.detailText = L"https://127.0.0.1:8080/gate/get/urls?key=WIN10VN_1_0_0";
    request.noKey = L"STRING_CANCEL";
    request.yesKey = L"STRING_DOWNLOAD_CONTINUE";
    model_.ShowMessageBox(request);
    HWND box = WaitForBox(MsgBox::kClassName);
    ASSERT_NE(box, nullptr);
    check(box, std::string("MsgBox-") + code);
    input::TypeKey(VK_ESCAPE);
    Settle();
    ASSERT_TRUE(FadeOut(box));

    model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shutdown_options",
                          {L"STRING_SHUT_OPTION_TRAYICON", L"STRING_SHUT_OPTION_EXIT"}, L"STRING_CONFIRM", nullptr);
    box = WaitForBox(OptionsBox::kClassName);
    ASSERT_NE(box, nullptr);
    check(box, std::string("OptionsBox-") + code);
    input::TypeKey(VK_ESCAPE);
    Settle();
    ASSERT_TRUE(FadeOut(box));
  }
}
