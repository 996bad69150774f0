/*
 * Builds controls from layout text, from files below res/ and from an archive, and checks the
 * tree, the window settings and the global tables that result. The fixture's hook supplies two
 * extra tags, one that counts destructions and one that refuses children, so that ownership can be
 * checked by numbers. Most tests go through BuildText, which passes the hook and takes over the
 * returned root; the others call LayoutBuilder or the helpers of UiGlobals directly. The colour,
 * class and layout tables belong to the whole process and are emptied after each fixture test,
 * while a test that changes the DPI or the default colour names puts them back itself.
 */
#include "ui/core/dpi_scale.h"
#include "ui/core/layout_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/testing/monitors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/zip_bytes.h"
#include "tests/ui_core/ui_test_support.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/resource_zip.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace {

using ui::Box;
using ui::Control;
using ui::LayoutBuilder;
using ui::UiGlobals;

// A control that reports its destruction, to tell a deleted control from a leaked one.
class TracedControl : public Control {
 public:
  // The counter isn't owned and has to outlive the control, which writes to it from its
  // destructor.
  explicit TracedControl(int* destroyed) : destroyed_(destroyed) {}
  ~TracedControl() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// A box that takes no child.
class RefusingBox : public Box {
 public:
  // Still a Box, so the builder gets as far as calling Add; this keeps a refused child apart from
  // a parent that can't hold children at all.
  bool Add(Control*) override { return false; }
};

class LayoutBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("res");
    // The same folder that WriteLayout writes to, so a layout can name a test file without the
    // folder.
    UiGlobals::SetResourceRoot(L"res/");
    // The hook captures the fixture to reach its counter. Returning null means that the tag isn't
    // known here, and the builder goes on to its other sources.
    hook = [this](const std::wstring& tag) -> Control* {
      if (tag == L"Traced") return new TracedControl(&destroyed);
      if (tag == L"Refusing") return new RefusingBox();
      return nullptr;
    };
  }
  void TearDown() override {
    // An archive left open could otherwise serve resources to the next test.
    ui::ResourceZip::Close();
    UiGlobals::resourceRoot.clear();
    UiGlobals::colorTable.clear();
    UiGlobals::classTable.clear();
    UiGlobals::createControlHook = nullptr;
    UiGlobals::layoutCache.clear();
  }

  static void WriteLayout(const std::string& name, const std::string& text) {
    testsupport::WriteFileBytes("res/" + name, text);
  }

  // Builds the layout text without a parent; the caller owns the result.
  std::unique_ptr<Control> BuildText(const std::wstring& text, ui::Window* window = nullptr) {
    LayoutBuilder builder;
    return std::unique_ptr<Control>(builder.Build(text, hook, window, nullptr, nullptr));
  }

  // Adds up over all TracedControls of a test, so a test with several builds sets it back to 0
  // before each.
  int destroyed = 0;
  ui::CreateControlFn hook;
};

// Gives null both for a failed build and for a root that is no Box. The unique_ptr keeps the
// ownership, so the result is valid only as long as it is.
Box* AsBox(const std::unique_ptr<Control>& control) { return dynamic_cast<Box*>(control.get()); }

// The Window element itself becomes no control: the root returned is the VBox inside it, and its
// children keep the order of the text.
TEST_F(LayoutBuilderTest, BuildsEachElementAsAControlConfiguredBeforeItsChildren) {
  auto root = BuildText(
      L"<Window size=\"10,10\"><VBox name=\"root\" width=\"50\" width=\"60\">"
      L"<Control name=\"a\"/><Box name=\"b\"><Control name=\"c\"/></Box></VBox></Window>");
  Box* box = AsBox(root);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetName(), L"root");
  EXPECT_EQ(box->fixedWidth, 60);  // later attributes win
  ASSERT_EQ(box->GetCount(), 2);
  EXPECT_EQ(box->GetItemAt(0)->GetName(), L"a");
  auto* inner = dynamic_cast<Box*>(box->GetItemAt(1));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->GetCount(), 1);
  EXPECT_EQ(inner->GetItemAt(0)->GetName(), L"c");
}

// The three tags come from three sources: Special from the global hook, Traced from the hook
// passed to Build, Control from the builder. Mystery is known to none of them, so it disappears
// together with the control inside it, while its later siblings are still built.
TEST_F(LayoutBuilderTest, UnknownTagsAreSkippedWithTheirSubtreeAndHooksAreAskedInOrder) {
  UiGlobals::createControlHook = [](const std::wstring& tag) -> Control* {
    return tag == L"Special" ? new Control() : nullptr;
  };
  auto root = BuildText(
      L"<Window><Box><Mystery><Control name=\"lost\"/></Mystery><Special name=\"s\"/>"
      L"<Traced name=\"t\"/><Control name=\"kept\"/></Box></Window>");
  Box* box = AsBox(root);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetCount(), 3);
  EXPECT_EQ(box->GetItemAt(0)->GetName(), L"s");
  EXPECT_EQ(box->GetItemAt(1)->GetName(), L"t");
  EXPECT_EQ(box->GetItemAt(2)->GetName(), L"kept");
}

TEST_F(LayoutBuilderTest, ControlsThatFindNoPlaceAreDeleted) {
  struct Case {
    const wchar_t* name;
    const wchar_t* layout;
    bool result;
    int deleted;
  };
  // In the first row the refused children are deleted during the build. In the second the inner
  // control goes during the build and the outer one with the root. In the third the first control
  // becomes the root and the other two are deleted.
  const Case cases[] = {
      {L"refused by its box", L"<Window><Refusing><Traced/><Traced/></Refusing></Window>", true, 2},
      {L"parent is no container", L"<Window><Box><Traced><Traced/></Traced></Box></Window>", true, 2},
      {L"extra top-level controls", L"<Window><Traced/><Traced/><Traced/></Window>", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
    destroyed = 0;
    auto root = BuildText(c.layout);
    EXPECT_EQ(root != nullptr, c.result);
    // The root has to go before the count is compared, because it may be a TracedControl or hold
    // one. A leaked control then makes the count too low.
    root.reset();
    EXPECT_EQ(destroyed, c.deleted);
  }
}

// A plain Control can't take children, so the first Traced is created and deleted again. The count
// of 1 shows that the second was never created.
TEST_F(LayoutBuilderTest, ANonContainerParentStopsTheWalk) {
  Control label;
  LayoutBuilder builder;
  destroyed = 0;
  EXPECT_EQ(builder.Build(L"<Window><Traced/><Traced/></Window>", hook, nullptr, &label, nullptr), nullptr);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(LayoutBuilderTest, IncludesBuildTheirSourceCountTimesIntoTheParent) {
  WriteLayout("item.xml", "<Window><Control name=\"item\"/></Window>");
  struct Case {
    const wchar_t* include;
    int32_t children;
  };
  // Without a count the source is built once; zero, negative counts, a missing source attribute
  // and a missing file add nothing. A huge count is cut to kMaxIncludeCount, which keeps a layout
  // from asking for two thousand million controls.
  const Case cases[] = {
      {L"<Include source=\"item.xml\" count=\"3\"/>", 3},
      {L"<Include source=\"item.xml\"/>", 1},
      {L"<Include source=\"item.xml\" count=\"0\"/>", 0},
      {L"<Include source=\"item.xml\" count=\"-5\"/>", 0},
      {L"<Include count=\"2\"/>", 0},
      {L"<Include source=\"missing.xml\" count=\"2\"/>", 0},
      {L"<Include source=\"item.xml\" count=\"2147483647\"/>", LayoutBuilder::kMaxIncludeCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.include).size());
    // The control after the Include shows that the build goes on behind it, and that the included
    // controls were inserted at the place of the Include.
    auto root = BuildText(std::wstring(L"<Window><Box>") + c.include + L"<Control name=\"last\"/></Box></Window>");
    Box* box = AsBox(root);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), c.children + 1);
    EXPECT_EQ(box->GetItemAt(c.children)->GetName(), L"last");
    if (c.children > 0) {
      EXPECT_EQ(box->GetItemAt(0)->GetName(), L"item");
    }
  }
}

TEST_F(LayoutBuilderTest, IncludeCyclesEndAndBuildWhatIsNotCyclic) {
  std::filesystem::create_directories("res/sub");
  WriteLayout("self.xml", "<Window><Control name=\"self\"/><Include source=\"self.xml\"/></Window>");
  // The two files name each other by roundabout paths. The cycle is noticed only if "sub/../b.xml"
  // and "./a.xml" are reduced to the same form as the plain names.
  WriteLayout("a.xml", "<Window><Control name=\"a\"/><Include source=\"sub/../b.xml\"/></Window>");
  WriteLayout("b.xml", "<Window><Control name=\"b\"/><Include source=\"./a.xml\"/></Window>");
  struct Case {
    const wchar_t* source;
    std::vector<std::wstring> names;
  };
  // Each file contributes its own control once; only the Include that would lead back to a file
  // still being built is dropped.
  const Case cases[] = {
      {L"self.xml", {L"self"}},
      {L"a.xml", {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    auto root = BuildText(std::wstring(L"<Window><Box><Include source=\"") + c.source + L"\"/></Box></Window>");
    Box* box = AsBox(root);
    ASSERT_NE(box, nullptr);
    std::vector<std::wstring> names;
    for (int32_t i = 0; i < box->GetCount(); ++i) names.push_back(box->GetItemAt(i)->GetName());
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(LayoutBuilderTest, AChainOfIncludesDeeperThanTheCapStops) {
  // Five files more than the cap, so the chain has to end because of the cap and not because a
  // file is missing.
  const int files = static_cast<int>(LayoutBuilder::kMaxIncludeDepth) + 5;
  for (int i = 0; i < files; ++i) {
    WriteLayout("deep" + std::to_string(i) + ".xml", "<Window><Control/><Include source=\"deep" +
                                                         std::to_string(i + 1) + ".xml\"/></Window>");
  }
  auto root = BuildText(L"<Window><Box><Include source=\"deep0.xml\"/></Box></Window>");
  Box* box = AsBox(root);
  ASSERT_NE(box, nullptr);
  // Every level puts one Control into the same box, so the number of children equals the number of
  // levels built.
  EXPECT_EQ(box->GetCount(), static_cast<int32_t>(LayoutBuilder::kMaxIncludeDepth));
}

// Two kinds and two receivers in one element make four pairs, each of which must work. The double
// blank between the kinds doesn't produce an empty kind, and the element stands before its
// receivers in the text, so they need not exist yet when it is read.
TEST_F(LayoutBuilderTest, EventsApplyAttributesToEveryReceiverForEveryKind) {
  auto root = BuildText(
      L"<Window><Box name=\"host\">"
      L"<Event type=\"buttondown  mouseenter\" receiver=\"./a ./b\" applyattribute=\"width=&quot;7&quot;\"/>"
      L"<Control name=\"a\"/><Control name=\"b\"/></Box></Window>");
  Box* host = AsBox(root);
  ASSERT_NE(host, nullptr);
  for (ui::EventKind kind : {ui::EventKind::ButtonDown, ui::EventKind::MouseEnter}) {
    // Both widths are set back for each kind, so a 7 left by the first event can't pass for the
    // work of the second.
    host->GetItemAt(0)->fixedWidth = 1;
    host->GetItemAt(1)->fixedWidth = 1;
    host->RaiseEvent(kind);
    EXPECT_EQ(host->GetItemAt(0)->fixedWidth, 7);
    EXPECT_EQ(host->GetItemAt(1)->fixedWidth, 7);
  }
}

TEST_F(LayoutBuilderTest, EventsWithoutAControlOrABoxAttachNothing) {
  // At the top of a build without a parent there is no control to attach to.
  auto root = BuildText(
      L"<Window><Event type=\"buttondown\" receiver=\"x\" applyattribute=\"width=&quot;7&quot;\"/>"
      L"<Control name=\"only\"/></Window>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), L"only");

  // A plain Control takes an Event but not a BubbledEvent, so the height changes and the width
  // doesn't.
  auto control = BuildText(
      L"<Window><Control name=\"c\"><BubbledEvent type=\"buttondown\" receiver=\"./c\" "
      L"applyattribute=\"width=&quot;7&quot;\"/><Event type=\"buttondown\" receiver=\"./c\" "
      L"applyattribute=\"height=&quot;9&quot;\"/></Control></Window>");
  ASSERT_NE(control, nullptr);
  control->RaiseEvent(ui::EventKind::ButtonDown);
  EXPECT_EQ(control->fixedHeight, 9);
  EXPECT_NE(control->fixedWidth, 7);
}

TEST_F(LayoutBuilderTest, GlobalLayoutFillsColoursClassesAndDefaultColourNames) {
  ui::Window window;
  auto none = BuildText(
      L"<Global defaultfontcolor=\"ink\" disabledfontcolor=\"ash\">"
      L"<TextColor name=\"dark\" value=\"#ff333333\"/><TextColor name=\"shade\" value=\"#80000000\"/>"
      L"<TextColor name=\"empty\" value=\"\"/><TextColor name=\"bare\"/><TextColor value=\"#ff000000\"/>"
      L"<TextColor name=\"dark\" value=\"#ff444444\"/><TextColor name=\"junk\" value=\"#12zz\"/>"
      L"<Class name=\"progress_white\" valign=\"center\" _value=\"0\" height=\"4\"/>"
      L"<Class name=\"whole\" value=\"  width=&quot;3&quot;\" height=\"2\"/><Class valign=\"top\"/>"
      L"</Global>",
      &window);
  // A Global layout only fills tables, so there is no control to return.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(UiGlobals::defaultTextColor, L"ink");
  EXPECT_EQ(UiGlobals::defaultDisabledTextColor, L"ash");
  // The later "dark" wins, an empty or missing value gives 0, and an entry without a name is left
  // out. Reading "#12zz" stops at the first character that is no hex digit and keeps 0x12.
  const std::map<std::wstring, DWORD> colors = {
      {L"dark", 0xFF444444}, {L"shade", 0x80000000}, {L"empty", 0}, {L"bare", 0}, {L"junk", 0x12}};
  EXPECT_EQ(UiGlobals::colorTable, colors);
  // The "value" of a class is taken as ready attribute text, with its leading blanks removed. An
  // attribute that is itself called value is therefore written "_value" and loses the underscore
  // here. The class without a name is left out.
  const std::map<std::wstring, std::wstring> classes = {
      {L"progress_white", L"valign=\"center\" value=\"0\" height=\"4\""},
      {L"whole", L"width=\"3\" height=\"2\""}};
  EXPECT_EQ(UiGlobals::classTable, classes);
  // TearDown doesn't touch these two names, so the test restores them for those that follow.
  UiGlobals::defaultTextColor = L"textdefaultcolor";
  UiGlobals::defaultDisabledTextColor = L"textdefaultdisablecolor";
}

TEST_F(LayoutBuilderTest, WindowLayoutsConfigureANativeWindowAndItsOwnClasses) {
  uitest::TestWindow window;
  struct Case {
    const wchar_t* value;
    bool attached;
  };
  // Only the exact text "true" attaches the shadow; "True" counts as false. In every row the class
  // goes to the window's own table and the global one stays empty.
  for (const Case& c : {Case{L"true", true}, Case{L"True", false}, Case{L"false", false}}) {
    auto root = BuildText(std::wstring(L"<Window shadowattached=\"") + c.value +
                              L"\"><Class name=\"tall\" height=\"40\"/><Control class=\"tall\"/></Window>",
                          &window);
    EXPECT_EQ(window.IsShadowAttached(), c.attached);
    EXPECT_EQ(window.GetClassAttributes(L"tall"), L"height=\"40\"");
    EXPECT_TRUE(UiGlobals::classTable.empty());
  }
}

TEST_F(LayoutBuilderTest, WindowRootAttributesSetTheWindowsSizesAndShadow) {
  ui::DpiScale& dpi = ui::DpiScale::Instance();
  const bool wasEnabled = dpi.IsEnabled();
  dpi.SetEnabled(true);
  // Against the usual 96 this is a factor of 1.5, so the width of 400 becomes 600 and a shadow
  // corner of 10 becomes 15.
  dpi.SetDpi(144);  // 150 %
  uitest::TestWindow window;
  auto root = BuildText(
      L"<Window shadowattached=\"true\" shadowcorner=\"10,10,10,10\" size=\"400,300\" "
      L"caption=\"0,0,0,30\" sizebox=\"4,4,4,4\" roundcorner=\"4,6\" mininfo=\"200,0\" maxinfo=\"0,500\" edging=\"2,2,2,2\" "
      L"shadowimage=\"file='shadow.png'\" alphafixcorner=\"1,1,1,1\"><Control/></Window>",
      &window);
  const ui::WindowSizes& sizes = window.Sizes();
  // Scaled, with the shadow's padding (15 each side once scaled) around it.
  EXPECT_EQ(sizes.initial.cx, 600 + 30);
  EXPECT_EQ(sizes.initial.cy, 450 + 30);
  EXPECT_EQ(sizes.caption.bottom, 45) << "scaled";
  EXPECT_EQ(sizes.sizeBox.left, 4) << "not scaled";
  EXPECT_EQ(sizes.roundCorner.cx, 6);
  EXPECT_EQ(sizes.roundCorner.cy, 9);
  EXPECT_EQ(sizes.edging.right, 3);
  // 1 times 1.5 is 1.5, which is rounded up and not cut.
  EXPECT_EQ(sizes.alphaFixCorner.top, 2);
  // The padding widens only a limit's non-zero parts.
  EXPECT_EQ(window.Shadow().padding.left, 15);
  // 200 becomes 300 and gains 30 of padding. The height of 0 in the same attribute stays 0 and
  // doesn't turn into a limit of 30.
  EXPECT_EQ(sizes.minimum.cx, 300 + 30);
  EXPECT_EQ(sizes.minimum.cy, 0);
  EXPECT_EQ(sizes.maximum.cy, 750 + 30);
  EXPECT_EQ(window.Shadow().image, L"file='shadow.png'");
  EXPECT_FALSE(window.Shadow().defaultImage);
  // DpiScale is a single shared instance, so later tests that expect unscaled sizes depend on this
  // being put back.
  dpi.SetDpi(96);
  dpi.SetEnabled(wasEnabled);
}

// A dialog over the main window takes the main window's size: the owner is found above a
// child window of it, its shadow is left out and the dialog's own shadow put round.
TEST_F(LayoutBuilderTest, ExpandSizesTheWindowAfterItsOwnersTopmostLiveAncestor) {
  uitest::TestWindow main;  // 800 x 600
  main.SetShadowAttached(true);  // the default padding of 14 on each side
  HWND child = CreateWindowExW(0, L"UiCoreTestWindow", L"", WS_CHILD, 0, 0, 100, 100, main.GetHWND(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  // A native window made without a ui::Window behind it. As an owner it has to count as no owner
  // at all.
  HWND stranger = CreateWindowExW(0, L"UiCoreTestWindow", L"", 0, 0, 0, 300, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  struct Case {
    const char* name;
    HWND owner;
    bool shadow;
    const wchar_t* attributes;
    SIZE initial;
    SIZE previous;
  };
  // Padding of 14 on each side takes 28 from either dimension, so the main window counts as 772 x
  // 572. With the amounts 40 and 30 and the dialog's own shadow this gives 760 x 570. An amount
  // larger than the owner ends at 0, and a negative one enlarges: 572 + 1 is 573.
  const Case cases[] = {
      // The dialog of the main window: its former size is kept as the previous size.
      {"dialog over main", main.GetHWND(), false, L"size=\"504,320\" expand=\"0,0\" edging=\"20,20,20,20\"",
       {800 - 28, 600 - 28}, {504, 320}},
      {"owned by a child of main", child, false, L"expand=\"0,0\"", {800 - 28, 600 - 28}, {0, 0}},
      {"less the amounts, own shadow added", main.GetHWND(), true, L"size=\"10,10\" expand=\"40,30\"",
       {800 - 28 - 40 + 28, 600 - 28 - 30 + 28}, {10 + 28, 10 + 28}},
      {"amounts beyond the owner", main.GetHWND(), false, L"expand=\"5000,-1\"", {0, 600 - 28 + 1}, {0, 0}},
      {"owner not a live window", stranger, false, L"size=\"504,320\" expand=\"0,0\"", {504, 320}, {0, 0}},
      {"no owner", nullptr, false, L"size=\"504,320\" expand=\"0,0\"", {504, 320}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::TestWindow dialog(c.owner);
    dialog.SetShadowAttached(c.shadow);
    BuildText(std::wstring(L"<Window ") + c.attributes + L"/>", &dialog);
    EXPECT_EQ(dialog.Sizes().initial.cx, c.initial.cx);
    EXPECT_EQ(dialog.Sizes().initial.cy, c.initial.cy);
    // The previous size is filled only when "expand" really replaced a size. Without a usable
    // owner, or without an earlier size, it stays 0.
    EXPECT_EQ(dialog.Sizes().previousInitial.cx, c.previous.cx);
    EXPECT_EQ(dialog.Sizes().previousInitial.cy, c.previous.cy);
    // Without a root control yet, the native window follows, as far as the system lets it.
    RECT rect = {};
    GetWindowRect(dialog.GetHWND(), &rect);
    // The system doesn't make such a window narrower than its minimum tracking width, which
    // matters in the row whose width comes out as 0.
    EXPECT_EQ(rect.right - rect.left, std::max<LONG>(c.initial.cx, GetSystemMetrics(SM_CXMINTRACK)));
    EXPECT_EQ(rect.bottom - rect.top, c.initial.cy);
  }
  // The child window needs no call of its own, since the system destroys it together with its
  // parent.
  DestroyWindow(stranger);
}

// "heightpercent" takes a share of the work area of the window's monitor, within the limits,
// the shadow kept out of the share and put round the result.
TEST_F(LayoutBuilderTest, HeightPercentTakesAShareOfTheWorkAreaWithinTheLimits) {
  // The work area is 80 lower than the monitor, so a half is 500 and not 540. The real monitors
  // are replaced for the length of the test, which makes the numbers independent of the machine.
  platform::testing::ScopedMonitors monitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1000}, 96}});
  struct Case {
    const char* name;
    bool shadow;
    const wchar_t* attributes;
    SIZE initial;
  };
  // The share is cut to whole pixels: 0.3333 of 1000 gives 333. The limits are compared without
  // the shadow, so a minimum of 600 gives 628 and not 656. A negative share or "nan" ends at 0,
  // and a huge one at half the 32-bit range, where adding the padding can't overflow.
  const Case cases[] = {
      {"half", false, L"size=\"400,300\" heightpercent=\"0.5\"", {400, 500}},
      {"truncated", false, L"size=\"400,300\" heightpercent=\"0.3333\"", {400, 333}},
      {"raised to the minimum", false, L"mininfo=\"0,600\" size=\"400,300\" heightpercent=\"0.5\"", {400, 600}},
      {"lowered to the maximum", false, L"maxinfo=\"0,450\" size=\"400,300\" heightpercent=\"0.5\"", {400, 450}},
      {"limits without the shadow", true, L"mininfo=\"0,600\" size=\"400,300\" heightpercent=\"0.5\"",
       {400 + 28, 600 + 28}},
      {"shadow round the share", true, L"size=\"400,300\" heightpercent=\"0.5\"", {400 + 28, 500 + 28}},
      {"no width yet", true, L"heightpercent=\"0.5\"", {28, 500 + 28}},
      {"negative", false, L"size=\"400,300\" heightpercent=\"-2\"", {400, 0}},
      {"not a number", false, L"size=\"400,300\" heightpercent=\"nan\"", {400, 0}},
      {"huge", false, L"size=\"400,300\" heightpercent=\"1e300\"", {400, INT32_MAX / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::TestWindow window;
    window.SetShadowAttached(c.shadow);
    BuildText(std::wstring(L"<Window ") + c.attributes + L"/>", &window);
    EXPECT_EQ(window.Sizes().initial.cx, c.initial.cx);
    EXPECT_EQ(window.Sizes().initial.cy, c.initial.cy);
  }
  // One more window, to check that the replaced height is kept and that the native window really
  // takes the new one.
  uitest::TestWindow window;
  BuildText(L"<Window size=\"400,300\" heightpercent=\"0.5\"/>", &window);
  EXPECT_EQ(window.Sizes().previousInitial.cy, 300) << "the size it replaced";
  RECT rect = {};
  GetWindowRect(window.GetHWND(), &rect);
  EXPECT_EQ(rect.bottom - rect.top, 500);
}

// The layout's own outer Box isn't added as a child. Its attributes go to the box passed in, and
// its two children are put directly into it.
TEST_F(LayoutBuilderTest, BuildingIntoABoxConfiguresTheBoxAndFillsIt) {
  WriteLayout("item.xml", "<Window><Box name=\"ignored\" width=\"30\"><Control name=\"x\"/><Control/></Box></Window>");
  Box box;
  UiGlobals::BuildIntoBox(&box, L"item.xml", nullptr);
  EXPECT_EQ(box.fixedWidth, 30);
  ASSERT_EQ(box.GetCount(), 2);
  EXPECT_EQ(box.GetItemAt(0)->GetName(), L"x");
}

TEST_F(LayoutBuilderTest, CachedLayoutsAreParsedOnceAndBuildAgain) {
  WriteLayout("cell.xml", "<Window><VBox name=\"cell\"><Control/></VBox></Window>");
  std::unique_ptr<Box> first(UiGlobals::BuildBoxCached(L"cell.xml", nullptr));
  ASSERT_NE(first, nullptr);
  // With the file gone, the second build can only come from the layout kept by the first.
  std::filesystem::remove("res/cell.xml");
  std::unique_ptr<Box> second(UiGlobals::BuildBoxCached(L"cell.xml", nullptr));
  ASSERT_NE(second, nullptr);
  // The cache keeps the layout and not the controls, so every call returns a new tree that its
  // caller owns.
  EXPECT_NE(first, second);
  EXPECT_EQ(second->GetName(), L"cell");
  EXPECT_EQ(second->GetCount(), 1);

  Box filled;
  UiGlobals::BuildIntoBoxCached(&filled, L"cell.xml", nullptr);
  EXPECT_EQ(filled.GetName(), L"cell");

  // A layout whose first control is no box gives nothing and is not kept.
  destroyed = 0;
  WriteLayout("plain.xml", "<Window><Traced/></Window>");
  // The control that was built but is no Box has to be deleted by the call itself, as the count
  // below shows, since the caller gets only null.
  EXPECT_EQ(UiGlobals::BuildBoxCached(L"plain.xml", hook), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(UiGlobals::layoutCache.count(L"plain.xml"), 0u);
}

TEST_F(LayoutBuilderTest, ByteOrderMarkedLayoutsReadFromDiskAndFromTheArchive) {
  const std::string layout = "\xEF\xBB\xBF<Window><Control name=\"marked\"/></Window>";
  WriteLayout("marked.xml", layout);
  LayoutBuilder fromDisk;
  // The first argument is a file name here, while other tests pass the layout text itself in the
  // same place.
  std::unique_ptr<Control> diskRoot(fromDisk.Build(L"marked.xml", nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(diskRoot, nullptr);
  EXPECT_EQ(diskRoot->GetName(), L"marked");

  // The entry's name contains the resource root, just like a path on disk. No file of this name
  // was written, so the layout can only come from the archive.
  const std::string archive = ziptest::Build({ziptest::File("res/zipped.xml", layout, true)});
  ASSERT_TRUE(ui::ResourceZip::OpenMemory(archive.data(), archive.size()));
  LayoutBuilder fromArchive;
  std::unique_ptr<Control> zipRoot(fromArchive.Build(L"zipped.xml", nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(zipRoot, nullptr);
  EXPECT_EQ(zipRoot->GetName(), L"marked");
}

// Covers malformed XML from a file and from text, a file that doesn't exist, and a well-formed
// layout that holds no control. The caller gets null for each and can't tell them apart by the
// result.
TEST_F(LayoutBuilderTest, UnreadableLayoutsBuildNothing) {
  WriteLayout("broken.xml", "<Window><Control></Window>");
  for (const wchar_t* layout : {L"broken.xml", L"missing.xml", L"<Window><Box></Window>", L"<Window/>"}) {
    LayoutBuilder builder;
    EXPECT_EQ(builder.Build(layout, nullptr, nullptr, nullptr, nullptr), nullptr);
  }
}

TEST(ControlFactory, LibrariesRegisterTagsTheBuilderCreates) {
  // The temporary unique_ptr deletes the control at the end of the statement, so only the result
  // of the cast is looked at. Tags are compared exactly, as "vbox" shows.
  EXPECT_NE(dynamic_cast<Box*>(std::unique_ptr<Control>(LayoutBuilder::CreateByTag(L"VBox")).get()), nullptr);
  EXPECT_EQ(LayoutBuilder::CreateByTag(L"vbox"), nullptr);
  // Checked before the registration, so that the later success can only be due to it.
  EXPECT_EQ(LayoutBuilder::CreateByTag(L"Gadget"), nullptr);
  int made = 0;
  ui::ControlFactory::Register(L"Gadget", [&made] {
    ++made;
    return new Control();
  });
  // A registered tag is found by the same lookup as the built-in ones, and its function runs once
  // for each control asked for.
  std::unique_ptr<Control> gadget(LayoutBuilder::CreateByTag(L"Gadget"));
  EXPECT_NE(gadget, nullptr);
  EXPECT_EQ(made, 1);
}

}  // namespace
