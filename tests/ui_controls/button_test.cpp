/*
 * Feeds raw input events, attributes and setter calls to buttons, check boxes and options, and
 * checks the events, selection and painted text that result. Most tests place a control under the
 * fixture's root box, attach a log to it, act on it and compare the log with an exact list, so an
 * extra event fails as surely as a missing one. The option tests also look at the window, which
 * keeps the groups by name; that is how options in different boxes affect each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/option.h"
#include "ui/core/box_kinds.h"

namespace {

using controlstest::ControlsTest;
using ui::EventKind;
using uitest::Rect;
using uitest::Values;

using ButtonTest = ControlsTest;

// The same values as the Windows key codes VK_SPACE and VK_RETURN.
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kEnter = 0x0D;

// Records the public events a control raises, by kind.
std::vector<EventKind>* Log(ui::Control* control, std::vector<EventKind>& log) {
  // Listens to all kinds but keeps four, so the raw input events that the tests raise themselves
  // stay out of the log. The vector is captured by reference and must outlive the last event the
  // control can raise.
  control->AttachEvent(EventKind::All, [&log](ui::EventArgs* event) {
    if (event->kind == EventKind::Click || event->kind == EventKind::Select || event->kind == EventKind::Unselect ||
        event->kind == EventKind::Menu) {
      log.push_back(event->kind);
    }
    return true;
  });
  return &log;
}

// Presses one pixel inside the top left corner and releases at `releaseAt`, in the same
// coordinates as `position`. The events go straight to the control without a hit test, so a
// release outside still reaches it and the control has to judge the point itself.
void Press(ui::Control* control, POINT releaseAt) {
  control->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{control->position.left + 1, control->position.top + 1});
  control->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, releaseAt);
}

void Key(ui::Control* control, uint16_t key) { control->RaiseEvent(EventKind::KeyDown, 0, 0, key); }

TEST_F(ButtonTest, TheButtonCentresItsTextWithRoomBelow) {
  uitest::ScopedDpi dpi(200);
  ui::Button button;
  EXPECT_EQ(button.GetTextStyle(), 0x8125u);
  EXPECT_EQ(Values(button.GetTextPadding()), (std::vector<LONG>{0, 0, 0, 10}));
}

TEST_F(ButtonTest, AClickByMouseOrKeyboardRaisesClickWhileEnabled) {
  struct Case {
    const char* name;
    bool enabled;
    bool insideRelease;
    uint16_t key;  // 0: by mouse
    size_t clicks;
  } cases[] = {
      {"mouse released inside", true, true, 0, 1},
      {"mouse released outside", true, false, 0, 0},
      {"space", true, true, kSpace, 1},
      {"enter", true, true, kEnter, 1},
      {"another key", true, true, 'A', 0},
      {"disabled, mouse", false, true, 0, 0},
      {"disabled, space", false, true, kSpace, 0},
  };
  // For the key cases `insideRelease` has no effect. The button covers 10 to 90 by 10 to 40, so a
  // release at (50, 20) is inside and one at (200, 200) is outside.
  for (const Case& c : cases) {
    std::vector<EventKind> log;
    auto* button = Place(new ui::Button(), Rect(10, 10, 90, 40));
    Log(button, log);
    button->SetEnabled(c.enabled);
    if (c.key) {
      Key(button, c.key);
    } else {
      Press(button, c.insideRelease ? POINT{50, 20} : POINT{200, 200});
    }
    // Counts all four recorded kinds, so a stray Select or Menu would also break the expected
    // number.
    EXPECT_EQ(log.size(), c.clicks) << c.name;
    root_->Remove(button);
  }
}

// Either condition alone is enough to refuse the focus: the first control stays enabled but takes
// no keyboard, the second is only disabled.
TEST_F(ButtonTest, TabFocusNeedsKeyboardAndEnabling) {
  ui::Button button;
  EXPECT_TRUE(button.AcceptsTabFocus());
  button.SetAcceptsKeyboard(false);
  EXPECT_FALSE(button.AcceptsTabFocus());
  ui::ButtonBox box;
  box.SetEnabled(false);
  EXPECT_FALSE(box.AcceptsTabFocus());
}

TEST_F(ButtonTest, AButtonRefusingTheMousePassesMouseEventsToItsParent) {
  std::vector<EventKind> seen;
  root_->AttachBubbledEvent(EventKind::All, [&seen](ui::EventArgs* event) {
    seen.push_back(event->kind);
    return true;
  });
  auto* button = Place(new ui::Button(), Rect(10, 10, 90, 40));
  button->SetAcceptsMouse(false);
  // Drops whatever placing the button and changing its setting sent up to the root, so that the
  // list below holds the three raised events alone.
  seen.clear();
  for (EventKind kind : {EventKind::MouseMove, EventKind::ButtonDown, EventKind::ScrollWheel}) button->RaiseEvent(kind);
  EXPECT_EQ(seen, (std::vector<EventKind>{EventKind::MouseMove, EventKind::ButtonDown, EventKind::ScrollWheel}));
  // The ButtonDown was passed on without being handled, so the button does not look pressed.
  EXPECT_EQ(button->state, ui::ControlState::Normal);
}

TEST_F(ButtonTest, TheContextMenuRequestBecomesAMenuEventOnlyWhenTheButtonUsesOne) {
  for (bool uses : {false, true}) {
    std::vector<EventKind> log;
    auto* button = Place(new ui::ButtonBox(), Rect(10, 10, 90, 40));
    Log(button, log);
    button->SetUsesContextMenu(uses);
    std::vector<WPARAM> menuParams;
    button->AttachEvent(EventKind::Menu, [&menuParams](ui::EventArgs* event) {
      menuParams.push_back(event->wParam);
      return true;
    });
    button->RaiseEvent(EventKind::InternalMenu, 7, 9);
    // The 7 given as wParam of the internal request must arrive in the Menu event; a button that
    // uses no context menu raises none at all.
    EXPECT_EQ(menuParams, uses ? std::vector<WPARAM>{7} : std::vector<WPARAM>{}) << uses;
  }
}

// The mouse selects and the space key deselects. The log would also record a Click, so the exact
// list at the end shows that none was raised.
TEST_F(ButtonTest, ACheckBoxTogglesAndRaisesSelectOrUnselectButNoClick) {
  std::vector<EventKind> log;
  auto* check = Place(new ui::CheckBox(), Rect(10, 10, 90, 40));
  Log(check, log);
  Press(check, POINT{50, 20});
  EXPECT_TRUE(check->IsSelected());
  Key(check, kSpace);
  EXPECT_FALSE(check->IsSelected());
  check->SetSelected(false, true);  // no change, no event
  EXPECT_EQ(log, (std::vector<EventKind>{EventKind::Select, EventKind::Unselect}));
}

TEST_F(ButtonTest, TheSelectedAttributeNotifiesOnlyInAWindow) {
  std::vector<EventKind> log;
  auto* check = new ui::CheckBoxBox();
  Log(check, log);
  // The control is in no window yet: the selection changes but nobody is told. After Place the
  // same attribute raises the event.
  check->ApplyAttribute(L"selected", L"true");
  EXPECT_TRUE(check->IsSelected());
  EXPECT_TRUE(log.empty());
  Place(check, Rect(0, 0, 10, 10));
  check->ApplyAttribute(L"selected", L"false");
  EXPECT_EQ(log, (std::vector<EventKind>{EventKind::Unselect}));
}

TEST_F(ButtonTest, ASelectedCheckBoxTextUsesItsSelectedNormalOrDisabledColour) {
  // An empty `selectedColor` leaves that attribute unset, and the text falls back to the normal
  // red. A disabled control is painted grey even though it is selected and has a selected colour.
  // The expected values are ARGB.
  struct Case {
    const wchar_t* selectedColor;
    bool enabled;
    DWORD expected;
  } cases[] = {{L"blue", true, 0xFF0000FF}, {L"", true, 0xFFFF0000}, {L"blue", false, 0xFF808080}};
  for (const Case& c : cases) {
    auto* check = Place(new ui::CheckBox(), Rect(0, 0, 60, 30));
    check->SetText(L"II");
    check->ApplyAttribute(L"normaltextcolor", L"red");
    if (*c.selectedColor) check->ApplyAttribute(L"selectedtextcolor", c.selectedColor);
    check->SetSelected(true, false);
    check->SetEnabled(c.enabled);
    controlstest::TextRecorder context;
    check->PaintText(&context);
    ASSERT_EQ(context.texts.size(), 1u);
    EXPECT_EQ(context.texts[0].color, c.expected) << c.enabled;
    root_->Remove(check);
  }
}

TEST_F(ButtonTest, SelectingAnOptionDeselectsTheOthersOfItsGroupAcrossBoxes) {
  ui::Box* left = new ui::VBox();
  ui::Box* right = new ui::HBox();
  root_->Add(left);
  root_->Add(right);
  std::vector<EventKind> logs[4];
  ui::Option* options[4];
  for (int i = 0; i < 4; ++i) {
    options[i] = new ui::Option();
    Log(options[i], logs[i]);
    // Two members in each box; the last one has no group.
    if (i < 3) options[i]->ApplyAttribute(L"group", L"lang");
    (i % 2 ? right : left)->Add(options[i]);
  }
  // The group has three members although they sit in two boxes: options 0 and 2 on the left,
  // option 1 on the right. Option 3 is on the right without a group.
  ASSERT_NE(window_->OptionGroup(L"lang"), nullptr);
  EXPECT_EQ(window_->OptionGroup(L"lang")->size(), 3u);
  // Options 3 and 0 start selected: 0 must lose its selection to option 1, while 3 must keep it,
  // as it belongs to no group. The events of this preparation are cleared before the real step.
  options[3]->SetSelected(true, true);
  options[0]->SetSelected(true, true);
  for (auto& log : logs) log.clear();

  options[1]->Activate();
  EXPECT_EQ(logs[1], (std::vector<EventKind>{EventKind::Click, EventKind::Select}));
  EXPECT_EQ(logs[0], (std::vector<EventKind>{EventKind::Unselect}));
  // Selecting a member deselects each other member without first asking whether it was selected,
  // so a listener must accept an Unselect that changes nothing.
  EXPECT_EQ(logs[2], (std::vector<EventKind>{EventKind::Unselect}));  // again, though not selected
  EXPECT_TRUE(logs[3].empty());
  EXPECT_FALSE(options[0]->IsSelected());
  EXPECT_TRUE(options[1]->IsSelected());
  EXPECT_TRUE(options[3]->IsSelected());

  // Clicking the selected option selects it again; it never deselects itself.
  for (auto& log : logs) log.clear();
  options[1]->Activate();
  EXPECT_EQ(logs[1], (std::vector<EventKind>{EventKind::Click, EventKind::Select}));
  EXPECT_TRUE(options[1]->IsSelected());

  // Deselecting always tells, even without notify.
  for (auto& log : logs) log.clear();
  options[1]->SetSelected(false, false);
  EXPECT_EQ(logs[1], (std::vector<EventKind>{EventKind::Unselect}));
}

TEST_F(ButtonTest, ChangingOrClearingTheGroupMovesTheMembership) {
  auto* a = Place(new ui::OptionBox(), Rect(0, 0, 10, 10));
  auto* b = Place(new ui::Option(), Rect(0, 10, 10, 20));
  a->SetGroup(L"one");
  b->SetGroup(L"one");
  b->SetSelected(true, false);
  a->SetGroup(L"");
  // An empty name takes `a` out of its group, which leaves `b` as the one member. Selecting `a`
  // now does not touch `b`.
  EXPECT_EQ(window_->OptionGroup(L"one")->size(), 1u);
  a->SetSelected(true, true);
  EXPECT_TRUE(b->IsSelected());
  // A selected option joining a group deselects the members there.
  a->SetGroup(L"one");
  EXPECT_FALSE(b->IsSelected());
  EXPECT_TRUE(a->IsSelected());
  // Removed and destroyed, it leaves the group; an emptied group is gone.
  root_->SetDelayedDestroy(false);
  // Both options are destroyed by these removals, so neither pointer may be used afterwards; only
  // the window is asked below.
  root_->Remove(a);
  root_->Remove(b);
  EXPECT_EQ(window_->OptionGroup(L"one"), nullptr);
}

}  // namespace
