/*
 * Checks what a box does with its children: who deletes them and when, which indices it accepts,
 * what state they take over, and how hit tests and bubbled events pass through it. With delayed
 * destruction a removed child is detached at once but lives until the window's
 * DeleteDelayedControls runs, which the tests call themselves instead of pumping messages.
 * WatchedControl makes the moment of destruction visible through a flag. The last test covers
 * boxes filled from a layout file by a builder that is shared by all child boxes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/box.h"
#include "ui/core/box_kinds.h"

namespace {

using ui::Box;
using ui::Control;
using ui::EventKind;
using uitest::Rect;

// Reports its own destruction.
class WatchedControl : public Control {
 public:
  explicit WatchedControl(bool* destroyed) : destroyed_(destroyed) {}
  ~WatchedControl() override { *destroyed_ = true; }

 private:
  // Not owned. The flag must outlive the control, because the destructor writes through this
  // pointer.
  bool* destroyed_;
};

// Whether the window has its delete message waiting; takes it out of the queue.
bool TakeDeleteMessage(HWND hwnd) {
  MSG msg;
  // Both filter bounds name the same message, so input and timer messages stay queued. The message
  // is removed without being dispatched, so taking it deletes no control.
  return PeekMessageW(&msg, hwnd, ui::kDeleteControlsMessage, ui::kDeleteControlsMessage, PM_REMOVE) != 0;
}

class BoxInWindow : public testing::Test {
 protected:
  void SetUp() override {
    root_ = new ui::VBox();
    window_.SetRoot(root_);
  }

  uitest::TestWindow window_;
  // Handed to window_ in SetUp; the fixture itself never deletes it.
  Box* root_ = nullptr;
};

TEST_F(BoxInWindow, RemovedChildrenDieOnTheWindowsQueueOrAtOnce) {
  struct Case {
    const char* name;
    bool delayed;
    bool removeAll;
  } cases[] = {{"Remove, delayed", true, false}, {"Remove, at once", false, false},
               {"RemoveAll, delayed", true, true}, {"RemoveAll, at once", false, true}};
  for (const Case& c : cases) {
    bool destroyed = false;
    auto* child = new WatchedControl(&destroyed);
    child->name = L"child";
    // Set before the removal, since it decides whether the child is deleted during the call or
    // queued.
    root_->SetDelayedDestroy(c.delayed);
    ASSERT_TRUE(root_->Add(child));
    ASSERT_EQ(window_.ControlByName(L"child"), child);
    if (c.removeAll) {
      root_->RemoveAll();
    } else {
      ASSERT_TRUE(root_->Remove(child));
    }
    EXPECT_EQ(root_->GetCount(), 0) << c.name;
    EXPECT_EQ(destroyed, !c.delayed) << c.name;
    EXPECT_EQ(TakeDeleteMessage(window_.GetHWND()), c.delayed) << c.name;
    // In the immediate cases `child` already dangles here, so it may be read only when destruction
    // was delayed.
    if (c.delayed) {
      // Waiting, it keeps its window but has no parent any more.
      EXPECT_EQ(child->GetParent(), nullptr) << c.name;
      EXPECT_EQ(child->GetWindow(), &window_) << c.name;
      // The message was taken out above and will not arrive, so the queued child is deleted by
      // hand.
      window_.DeleteDelayedControls();
      EXPECT_TRUE(destroyed) << c.name;
    }
    EXPECT_EQ(window_.ControlByName(L"child"), nullptr) << c.name;
  }
}

TEST_F(BoxInWindow, AHandlerMayRemoveTheControlThatDeliversItsEvent) {
  bool destroyed = false;
  auto* child = new WatchedControl(&destroyed);
  root_->Add(child);
  int bubbled = 0;
  // The handler runs inside the child's own RaiseEvent. The box is left on its default, delayed
  // destruction, so the child is still alive while that call returns.
  child->AttachEvent(EventKind::Click, [this, child](ui::EventArgs*) { return root_->Remove(child); });
  root_->AttachBubbledEvent(EventKind::Click, [&bubbled](ui::EventArgs*) {
    ++bubbled;
    return true;
  });
  child->RaiseEvent(EventKind::Click);
  EXPECT_FALSE(destroyed);
  window_.DeleteDelayedControls();
  EXPECT_TRUE(destroyed);
}

TEST_F(BoxInWindow, WithoutAutoDestroyRemovedChildrenStayWithTheCaller) {
  bool destroyed = false;
  auto child = std::make_unique<WatchedControl>(&destroyed);
  // The unique_ptr owns the child. Were the box to delete it as well, it would be destroyed twice.
  root_->SetAutoDestroy(false);
  root_->Add(child.get());
  EXPECT_TRUE(root_->Remove(child.get()));
  // Without automatic destruction the removed child is not queued either, so ownership stays
  // entirely with the caller.
  EXPECT_FALSE(TakeDeleteMessage(window_.GetHWND()));
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(root_->GetItemIndex(child.get()), -1);
}

TEST(BoxChildren, TheDestructorDeletesChildrenAtOnceEvenWithDelayedDestroy) {
  uitest::TestWindow window;
  bool destroyed = false;
  auto* box = new ui::VBox();
  window.SetRoot(box);
  auto* inner = new ui::HBox();
  box->Add(inner);
  inner->Add(new WatchedControl(&destroyed));
  // Only the inner box is queued; the watched control is still its child. When the inner box is
  // deleted, its destructor must delete that child directly, as a single DeleteDelayedControls
  // call has to be enough for both.
  box->Remove(inner);  // the inner box waits in the window's queue
  EXPECT_FALSE(destroyed);
  window.DeleteDelayedControls();
  EXPECT_TRUE(destroyed);
}

TEST(BoxChildren, IndicesOutOfRangeAndAbsentChildrenAreRefused) {
  Box box;
  auto* a = new Control();
  auto* b = new Control();
  auto* c = new Control();
  // Lives on the stack and is never accepted by the box, which would otherwise delete it.
  Control stranger;
  EXPECT_FALSE(box.Add(nullptr));
  EXPECT_TRUE(box.Add(a));
  // With one child the valid insert positions are 0 and 1, so 2 is refused. A refused control is
  // not taken over, which is why b can be added again below.
  EXPECT_FALSE(box.AddAt(b, 2));
  EXPECT_FALSE(box.AddAt(b, -1));
  EXPECT_TRUE(box.AddAt(b, 0));
  // An index equal to the count appends: the order is now b, a, c.
  EXPECT_TRUE(box.AddAt(c, 2));
  EXPECT_EQ(box.GetItemAt(0), b);
  EXPECT_EQ(box.GetItemAt(3), nullptr);
  EXPECT_EQ(box.GetItemAt(-1), nullptr);
  EXPECT_FALSE(box.RemoveAt(3));
  EXPECT_FALSE(box.RemoveAt(-1));
  EXPECT_FALSE(box.Remove(&stranger));
  EXPECT_FALSE(box.Remove(nullptr));
  // Moving needs the index of an existing child, so with three children 3 is out of range here,
  // although AddAt would take it.
  EXPECT_FALSE(box.SetItemIndex(a, 3));
  EXPECT_FALSE(box.SetItemIndex(a, -1));
  EXPECT_FALSE(box.SetItemIndex(&stranger, 0));
  EXPECT_TRUE(box.SetItemIndex(c, 0));
  EXPECT_EQ((std::vector<Control*>{box.GetItemAt(0), box.GetItemAt(1), box.GetItemAt(2)}),
            (std::vector<Control*>{c, b, a}));
  // Swapping the outer two turns c, b, a into a, b, c, so the RemoveAt(1) below takes out b.
  EXPECT_TRUE(box.SwapChildren(c, a));
  EXPECT_FALSE(box.SwapChildren(c, &stranger));
  EXPECT_EQ((std::vector<Control*>{box.GetItemAt(0), box.GetItemAt(1), box.GetItemAt(2)}),
            (std::vector<Control*>{a, b, c}));
  EXPECT_TRUE(box.RemoveAt(1));
  EXPECT_EQ(box.GetCount(), 2);
}

TEST(BoxChildren, ChildrenAddedBeforeTheWindowGetItWithTheBox) {
  uitest::TestWindow window;
  auto* box = new ui::VBox();
  auto* child = new Control();
  child->name = L"Inner";
  box->Add(child);
  EXPECT_EQ(child->GetParent(), box);
  EXPECT_EQ(child->GetWindow(), nullptr);
  // Setting the root passes the window down to children that are already in the box, and from then
  // on they can be found by name.
  window.SetRoot(box);
  EXPECT_EQ(child->GetWindow(), &window);
  EXPECT_EQ(window.ControlByName(L"Inner"), child);
}

TEST(BoxChildren, AHiddenBoxHidesWhatItGetsAndShowsItAgain) {
  ui::VBox box;
  box.SetVisible(false);
  auto* child = new Control();
  // The child was never hidden itself; it takes the hidden state from the box on being added and
  // loses it when the box is shown.
  box.Add(child);
  EXPECT_FALSE(child->IsVisible());
  box.SetVisible(true);
  EXPECT_TRUE(child->IsVisible());
  box.SetEnabled(false);
  EXPECT_FALSE(child->IsEnabled());
  EXPECT_EQ(box.state, ui::ControlState::Disabled);
}

// Accepts whatever it is offered, so the result of FindMatching depends on the flags and positions
// alone.
Control* AnyControl(Control* control, void*) { return control; }

TEST(BoxHitTest, PaddingFloatingChildrenAndMouseChild) {
  Box box;
  box.GetLayout()->SetPadding(Rect(10, 10, 10, 10), false);
  auto* child = new Control();  // stretches over the content, placed by hand into the padding
  auto* floating = new Control();
  floating->isFloat = true;
  box.Add(child);
  box.Add(floating);
  box.SetPosition(Rect(0, 0, 100, 100));
  // Placed after the box, because positioning the box lays out its children and would overwrite
  // these rectangles. The content area is 10 to 90, while this child covers 0 to 100 and so
  // reaches into the padding.
  child->SetPosition(Rect(0, 0, 100, 100));
  floating->SetPosition(Rect(0, 0, 5, 5));
  struct Case {
    POINT point;
    bool mouseChild;
    Control* expected;
  } cases[] = {
      {{50, 50}, true, child},
      {{7, 7}, true, &box},     // in the padding: never the non-floating child
      {{2, 2}, true, floating},  // a floating child in the padding is found
      {{50, 50}, false, &box},
      {{150, 50}, true, nullptr},
  };
  for (const Case& c : cases) {
    box.SetMouseChildEnabled(c.mouseChild);
    // FindMatching takes a pointer to a modifiable point, and the case is const.
    POINT point = c.point;
    EXPECT_EQ(box.FindMatching(&AnyControl, &point, ui::kFindVisible | ui::kFindHitTest | ui::kFindTopFirst), c.expected)
        << c.point.x << "," << c.point.y << " mousechild " << c.mouseChild;
  }
  // The last case left mouse children enabled, so this shows that a value other than "true"
  // switches them off.
  box.ApplyAttribute(L"mousechild", L"yes");
  EXPECT_FALSE(box.IsMouseChildEnabled());
}

TEST(BoxEvents, BubbledHandlersCanStopTheLayoutHandlersAndTheDefaultHandling) {
  struct Case {
    bool program;
    bool layout;
    std::vector<std::string> expected;
  } cases[] = {
      {true, true, {"program", "layout", "default"}},
      {false, true, {"program"}},
      {true, false, {"program", "layout"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    class LoggingBox : public Box {
     public:
      // A local class cannot use the enclosing function's variables, so the log is reached through
      // a pointer.
      std::vector<std::string>* log = nullptr;
      void HandleEvent(ui::EventArgs& event) override {
        if (event.kind == EventKind::ButtonUp) log->push_back("default");
      }
    };
    auto box = std::make_unique<LoggingBox>();
    box->log = &log;
    auto* child = new Control();
    child->SetAcceptsMouse(false);  // its button-up bubbles to the box
    box->Add(child);
    // Returning true lets the event go on and false ends it. Program handlers run before layout
    // handlers, and the box's own HandleEvent comes last, so a false here leaves just "program" in
    // the log.
    box->AttachBubbledEvent(EventKind::ButtonUp, [&log, &c](ui::EventArgs*) {
      log.push_back("program");
      return c.program;
    });
    box->AttachLayoutBubbledEvent(EventKind::All, [&log, &c](ui::EventArgs*) {
      log.push_back("layout");
      return c.layout;
    });
    child->RaiseEvent(EventKind::ButtonUp);
    EXPECT_EQ(log, c.expected) << c.program << c.layout;
  }
}

TEST(ChildBoxes, TheContentComesFromTheLayoutFileWhenAttached) {
  std::vector<std::wstring> asked;
  // The builder is static and captures `asked` by reference, so it is cleared at the end of the
  // test.
  ui::ChildBox::SetLayoutFileBuilder([&asked](const std::wstring& file) -> Box* {
    asked.push_back(file);
    return file == L"missing.xml" ? nullptr : new ui::VBox();
  });
  for (const wchar_t* file : {L"page.xml", L"missing.xml"}) {
    uitest::TestWindow window;
    auto* root = new ui::VBox();
    window.SetRoot(root);
    auto* childBox = static_cast<ui::ChildBox*>(ui::CreateBoxForTag(L"ChildBox"));
    childBox->ApplyAttribute(L"xmlfile", file);
    childBox->Add(new Control());  // replaced when the file yields nothing
    // The root already has a window, so this call attaches the child box and triggers the request
    // for the file.
    root->Add(childBox);
    // A built box joins the control added above, 1 + 1 = 2; a null result leaves the child box
    // empty.
    EXPECT_EQ(childBox->GetCount(), std::wstring(file) == L"page.xml" ? 2 : 0) << file;
  }
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"page.xml", L"missing.xml"}));
  ui::ChildBox::SetLayoutFileBuilder(nullptr);
}

}  // namespace
