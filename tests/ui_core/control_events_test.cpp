/*
 * Feeds events to controls and checks, through a log of names or the control's public fields,
 * which handlers ran and what the default handling did. LoggingControl notes its own default
 * handling and counts activations, while Handler makes callbacks that note a name and return a
 * chosen result, so one expected vector states both the order and the stopping point. The tests go
 * from the handler lists of a single control, through deletion inside a handler and the press and
 * hover states, to bubbling through nested boxes, and end with the cursor, context menu and event
 * name rules. Tests that rely on capture, hover or the last mouse point set a root in a TestWindow
 * before they raise events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/cursor.h"
#include "tests/ui_core/ui_test_support.h"

namespace {

using ui::Control;
using ui::ControlState;
using ui::EventArgs;
using ui::EventKind;

// A control that records which handler lists and whether its default handling ran.
class LoggingControl : public Control {
 public:
  // Not owned. While it is null nothing is noted, so a test that looks only at states or
  // activations can leave it unset.
  std::vector<std::string>* log = nullptr;
  int activations = 0;
  void HandleEvent(EventArgs& event) override {
    // Internal kinds stay out of the log, so "default" stands for the handling of an ordinary
    // kind. The base call below runs in either case, since the state changes under test happen
    // there.
    if (log && !ui::IsInternalEvent(event.kind)) log->push_back("default");
    Control::HandleEvent(event);
  }
  // Counts without calling the base, so a test sees how often activation was asked for and nothing
  // follows from it.
  void Activate() override { ++activations; }
};

// The log is captured by reference and must outlive the control that holds the callback; name and
// result are copied into it. A true result lets the dispatch go on, a false one asks it to stop.
ui::EventHandlerFn Handler(std::vector<std::string>& log, std::string name, bool result) {
  return [&log, name, result](EventArgs*) {
    log.push_back(name);
    return result;
  };
}

// The program lists act as a gate before the layout lists, and the layout lists as a gate before
// the default handling. With flags true, false, true, true the log ends at "programAll"; with
// true, true, true, false all four names appear but "default" does not.
TEST(ControlDispatch, ProgramThenLayoutHandlersAllListsAndDefaultInOrder) {
  struct Case {
    bool programKind, programAll, layoutKind, layoutAll;
    std::vector<std::string> expected;
  } cases[] = {
      {true, true, true, true, {"program", "programAll", "layout", "layoutAll", "default"}},
      // A false of the kind's own list still lets the All list run; its result decides.
      {false, true, true, true, {"program", "programAll", "layout", "layoutAll", "default"}},
      {true, false, true, true, {"program", "programAll"}},
      {false, false, true, true, {"program", "programAll"}},
      {true, true, false, true, {"program", "programAll", "layout", "layoutAll", "default"}},
      {true, true, true, false, {"program", "programAll", "layout", "layoutAll"}},
      {true, true, false, false, {"program", "programAll", "layout", "layoutAll"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    LoggingControl control;
    control.log = &log;
    control.AttachEvent(EventKind::Click, Handler(log, "program", c.programKind));
    control.AttachEvent(EventKind::All, Handler(log, "programAll", c.programAll));
    control.AttachLayoutEvent(EventKind::Click, Handler(log, "layout", c.layoutKind));
    control.AttachLayoutEvent(EventKind::All, Handler(log, "layoutAll", c.layoutAll));
    control.RaiseEvent(EventKind::Click);
    // The four flags, in field order, tell which row failed.
    EXPECT_EQ(log, c.expected) << c.programKind << c.programAll << c.layoutKind << c.layoutAll;
  }
}

// Inside one list the results are not overruled: "second" returns false, so "third" is not called.
// No All handler is attached that could answer true afterwards, so "default" is missing from the
// log as well.
TEST(ControlDispatch, HandlersInAListStopAtTheFirstFalse) {
  std::vector<std::string> log;
  LoggingControl control;
  control.log = &log;
  control.AttachEvent(EventKind::Click, Handler(log, "first", true));
  control.AttachEvent(EventKind::Click, Handler(log, "second", false));
  control.AttachEvent(EventKind::Click, Handler(log, "third", true));
  control.RaiseEvent(EventKind::Click);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(ControlDispatch, InternalKindsAndOtherSendersSkipTheHandlers) {
  std::vector<std::string> log;
  LoggingControl control;
  // Only the callback gets the log; control.log stays null, so the sole entry that can appear is
  // "all".
  control.AttachEvent(EventKind::All, Handler(log, "all", true));
  for (EventKind kind : {EventKind::InternalDoubleClick, EventKind::InternalMenu, EventKind::InternalSetFocus,
                         EventKind::InternalKillFocus}) {
    control.RaiseEvent(kind);
  }
  Control other;
  // RaiseEvent has no parameter for a sender, so the event is filled by hand and given to
  // DispatchEvent directly.
  EventArgs fromOther;
  fromOther.kind = EventKind::Click;
  fromOther.sender = &other;
  control.DispatchEvent(fromOther);
  EXPECT_TRUE(log.empty());
  // An ordinary event of the control's own shows that the handler was attached all along, so the
  // empty log above comes from the skipping and not from a missing handler.
  control.RaiseEvent(EventKind::KeyDown);
  EXPECT_EQ(log, (std::vector<std::string>{"all"}));
}

// Removes either the button or the box around it from within the button's first handler. After
// that the dispatch may not touch the button again: the rest of the same list, the All list and
// the layout list must all be left alone.
TEST(ControlDispatch, AHandlerDeletingItsControlOrTheParentEndsTheDispatch) {
  for (bool deleteParent : {false, true}) {
    uitest::TestWindow window;
    auto* root = new ui::Box;
    auto* box = new ui::Box;
    auto* button = new LoggingControl;
    root->Add(box);
    box->Add(button);
    window.SetRoot(root);
    std::vector<std::string> log;
    button->AttachEvent(EventKind::ButtonUp, [&](EventArgs*) {
      log.push_back("deleting");
      // Remove has to delete at once for this test, not later. The box's setting covers the
      // removal of the button, the root's setting, made before the events are raised, covers the
      // removal of the box.
      box->SetDelayedDestroy(false);
      if (deleteParent) {
        root->Remove(box);
      } else {
        box->Remove(button);
      }
      // Returning true asks for the dispatch to go on, so only the deletion can be what ends it.
      return true;
    });
    button->AttachEvent(EventKind::ButtonUp, Handler(log, "second in list", true));
    button->AttachEvent(EventKind::All, Handler(log, "all", true));
    button->AttachLayoutEvent(EventKind::ButtonUp, Handler(log, "layout", true));
    root->SetDelayedDestroy(false);
    // The press gives the release something to answer. It also reaches the All handler, which is
    // why the log is cleared before the release.
    button->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{1, 1});
    log.clear();
    button->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"deleting"})) << deleteParent;
    // Removing the box empties the root; removing only the button leaves the box in it.
    EXPECT_EQ(root->GetCount(), deleteParent ? 0 : 1);
  }
}

TEST(ControlStates, PressReleaseAndLeaveFollowTheMachine) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* button = new LoggingControl;
  root->Add(button);
  window.SetRoot(root);
  // The point 20,20 used below lies inside this rectangle and 200,200 lies outside it, which is
  // what decides whether a release activates.
  button->SetPosition(uitest::Rect(10, 10, 50, 30));

  // Down, moved out, up: no activation, back to normal.
  button->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{20, 20});
  EXPECT_EQ(button->state, ControlState::Pushed);
  EXPECT_TRUE(button->HasMouseCapture());
  button->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{200, 200});
  EXPECT_EQ(button->state, ControlState::Normal);
  EXPECT_EQ(button->activations, 0);

  // Down and up inside: hot, one activation.
  button->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{20, 20});
  button->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{20, 20});
  EXPECT_EQ(button->state, ControlState::Hot);
  // The hot look is at full strength right after the release, without an animation step in
  // between.
  EXPECT_EQ(button->hotAlpha, 255);
  EXPECT_EQ(button->activations, 1);
  // A second release without a press does nothing.
  button->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{20, 20});
  EXPECT_EQ(button->activations, 1);

  // A pointer release inside activates but leaves the normal look.
  button->RaiseEvent(EventKind::PointerDown, 0, 0, 0, POINT{20, 20});
  button->RaiseEvent(EventKind::PointerUp, 0, 0, 0, POINT{20, 20});
  EXPECT_EQ(button->state, ControlState::Normal);
  EXPECT_EQ(button->activations, 2);

  // The window's hover control and the event are separate inputs. The test changes the first by
  // hand before raising the second, so that both agree on whether the mouse is over the button.
  window.SetHoverControl(button);
  button->RaiseEvent(EventKind::MouseEnter);
  EXPECT_EQ(button->state, ControlState::Hot);
  window.SetHoverControl(nullptr);
  button->RaiseEvent(EventKind::MouseLeave);
  EXPECT_EQ(button->state, ControlState::Normal);
}

TEST(ControlStates, ADisabledControlIgnoresInput) {
  LoggingControl button;
  button.SetPosition(uitest::Rect(0, 0, 10, 10));
  button.SetEnabled(false);
  EXPECT_EQ(button.state, ControlState::Disabled);
  // The point 5,5 lies inside the control, so a missing reaction can only come from its being
  // disabled.
  button.RaiseEvent(EventKind::MouseEnter, 0, 0, 0, POINT{5, 5});
  button.RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{5, 5});
  button.RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{5, 5});
  EXPECT_EQ(button.state, ControlState::Disabled);
  EXPECT_EQ(button.activations, 0);
  button.RaiseEvent(EventKind::InternalSetFocus);
  EXPECT_FALSE(button.HasFocus());
  // Enabling leads to the normal state; nothing of the ignored press is left over.
  button.SetEnabled(true);
  EXPECT_EQ(button.state, ControlState::Normal);
}

// With mouse="false" the icon hands mouse events to the box around it, and the event still names
// the icon as sender, so the item can tell where it came from.
TEST(ControlBubbling, MouseEventsOfAMouselessChildGoToItsContainer) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* item = new ui::Box;
  auto* icon = new LoggingControl;
  root->Add(item);
  item->Add(icon);
  window.SetRoot(root);
  icon->ApplyAttribute(L"mouse", L"false");
  std::vector<std::string> log;
  item->AttachBubbledEvent(EventKind::All, [&](EventArgs* event) {
    log.push_back("item sees " + std::to_string(static_cast<int>(event->kind)) +
                  (event->sender == icon ? " from icon" : ""));
    return true;
  });
  for (EventKind kind : {EventKind::MouseMove, EventKind::ButtonDown, EventKind::ScrollWheel}) icon->RaiseEvent(kind);
  // The numbers are the integer values of MouseMove, ButtonDown and ScrollWheel, so inserting an
  // enumerator before them changes these strings.
  EXPECT_EQ(log, (std::vector<std::string>{"item sees 14 from icon", "item sees 18 from icon", "item sees 24 from icon"}));
  EXPECT_NE(icon->state, ControlState::Pushed);
}

// Key events raised on the leaf pass the middle box and arrive at the root. The ButtonDown is
// missing from atRoot because the leaf accepts the mouse and keeps the press.
TEST(ControlBubbling, KeyEventsClimbToTheRootButPressesStayWithAMouseControl) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* middle = new ui::Box;
  auto* leaf = new LoggingControl;
  root->Add(middle);
  middle->Add(leaf);
  window.SetRoot(root);
  std::vector<EventKind> atRoot;
  root->AttachBubbledEvent(EventKind::All, [&](EventArgs* event) {
    atRoot.push_back(event->kind);
    return true;
  });
  leaf->RaiseEvent(EventKind::KeyDown, 'A');
  leaf->RaiseEvent(EventKind::ButtonDown);
  leaf->RaiseEvent(EventKind::Char, 'a');
  EXPECT_EQ(atRoot, (std::vector<EventKind>{EventKind::KeyDown, EventKind::Char}));

  // A false from a bubbled handler stops the default handling of the box.
  middle->AttachBubbledEvent(EventKind::KeyUp, [](EventArgs*) { return false; });
  leaf->RaiseEvent(EventKind::KeyUp);
  // The size is still 2, so the false from the middle box also kept the KeyUp from climbing on to
  // the root.
  EXPECT_EQ(atRoot.size(), 2u);
}

TEST(ControlEvents, KeyEventsCarryTheWindowsLastMousePointMouseEventsTheirOwn) {
  uitest::TestWindow window;
  auto* root = new LoggingControl;
  window.SetRoot(root);
  // The key event below is raised without a point and must pick up this one, while the mouse event
  // brings 5,6 and must keep it.
  window.SetLastMousePoint(POINT{33, 44});
  POINT seen{};
  root->AttachEvent(EventKind::All, [&](EventArgs* event) {
    seen = event->mousePoint;
    return true;
  });
  root->RaiseEvent(EventKind::KeyDown, 13);
  EXPECT_EQ(seen.x, 33);
  EXPECT_EQ(seen.y, 44);
  root->RaiseEvent(EventKind::MouseMove, 0, 0, 0, POINT{5, 6});
  EXPECT_EQ(seen.x, 5);
}

TEST(ControlEvents, SetCursorFollowsTheCursorTypeAndEnabling) {
  // The current cursor outlives a single control, so each run starts from a known one. The
  // disabled hand row follows the enabled one while the hand is still set, so its arrow has to be
  // set anew.
  platform::testing::ResetCursor();
  struct Case {
    const wchar_t* type;
    bool enabled;
    const wchar_t* cursor;
  } cases[] = {{L"arrow", true, L"arrow"}, {L"hand", true, L"hand"}, {L"hand", false, L"arrow"}, {L"ibeam", true, L"ibeam"}};
  for (const Case& c : cases) {
    Control control;
    control.ApplyAttribute(L"cursortype", c.type);
    control.SetEnabled(c.enabled);
    control.RaiseEvent(EventKind::SetCursor);
    EXPECT_EQ(platform::testing::CurrentCursorName(), c.cursor) << c.type;
  }
}

// The InternalMenu kind never reaches handlers itself; a control that uses context menus answers
// it by raising Menu, which the handler counts.
TEST(ControlEvents, AContextMenuRequestBecomesAMenuEventOnlyWhenAsked) {
  for (bool uses : {false, true}) {
    Control control;
    control.SetUsesContextMenu(uses);
    int menus = 0;
    control.AttachEvent(EventKind::Menu, [&](EventArgs*) {
      ++menus;
      return true;
    });
    control.RaiseEvent(EventKind::InternalMenu);
    EXPECT_EQ(menus, uses ? 1 : 0);
  }
}

// Names are matched in lower case only. "click" gives None although the enumeration has a Click
// kind, so a caller can't get that kind by its name.
TEST(ParseEventKind, ComparesExactly) {
  EXPECT_EQ(ui::ParseEventKind(L"buttonup"), EventKind::ButtonUp);
  EXPECT_EQ(ui::ParseEventKind(L"ButtonUp"), EventKind::None);
  EXPECT_EQ(ui::ParseEventKind(L"windowclose"), EventKind::WindowClose);
  EXPECT_EQ(ui::ParseEventKind(L"click"), EventKind::None);
  EXPECT_EQ(ui::ParseEventKind(L"all"), EventKind::All);
}

}  // namespace
