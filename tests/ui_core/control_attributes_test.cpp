/*
 * Exercises how a control turns attribute text into fields: single attributes, whole attribute
 * strings, named classes and attributes sent to another control by name. The class and receiver
 * tests attach the tree to a window before applying anything, as window classes and the wider name
 * search depend on it. Two tests write to the static UiGlobals, which outlives them, and therefore
 * set it again at the end.
 */
#include <gtest/gtest.h>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/ui_globals.h"

namespace {

using uitest::Rect;
using uitest::Values;
using ui::Control;

TEST(ControlAttributes, SizesMarginsAndFlags) {
  uitest::ScopedDpi dpi(150);
  Control c;
  c.ApplyAttribute(L"width", L"auto");
  EXPECT_EQ(c.fixedWidth, -2);
  // -3 lies below the auto marker -2 and is dropped, so the earlier value stays, while 0 is a
  // valid size.
  c.ApplyAttribute(L"width", L"-3");
  EXPECT_EQ(c.fixedWidth, -2);
  c.ApplyAttribute(L"width", L"0");
  EXPECT_EQ(c.fixedWidth, 0);
  c.ApplyAttribute(L"margin", L"30");
  EXPECT_EQ(Values(c.margin), Values(Rect(45, 0, 0, 0)));
  c.ApplyAttribute(L"margin", L"0,-3");
  EXPECT_EQ(Values(c.margin), Values(Rect(0, -5, 0, 0)));  // size first, then origin
  // The stretch and auto markers of the maximum sizes are not scaled.
  c.ApplyAttribute(L"maxwidth", L"stretch");
  EXPECT_EQ(c.maxWidth, -1);
  c.ApplyAttribute(L"maxheight", L"auto");
  EXPECT_EQ(c.maxHeight, -2);
  c.ApplyAttribute(L"maxwidth", L"100");
  EXPECT_EQ(c.maxWidth, 150);
  // The comparison is case-sensitive, so True does not count as true.
  c.ApplyAttribute(L"enabled", L"True");
  EXPECT_FALSE(c.IsEnabled());
  // The attribute sets the flag whatever its text; false does not clear it.
  c.ApplyAttribute(L"nofocus", L"false");
  EXPECT_TRUE(c.noFocus);
  c.ApplyAttribute(L"state", L"disabled");
  EXPECT_EQ(c.state, ui::ControlState::Disabled);
  c.ApplyAttribute(L"enabled", L"true");
  // The state attribute changes the state field alone and leaves the enabled flag as it was.
  c.ApplyAttribute(L"state", L"disabled");
  EXPECT_TRUE(c.IsEnabled());
  c.ApplyAttribute(L"unknown", L"x");
}

TEST(ControlAttributes, BorderSizesUniformOrPerSide) {
  Control c;
  c.ApplyAttribute(L"bordersize", L"0,0,0,1");
  EXPECT_EQ(Values(c.sideBorderSizes), Values(Rect(0, 0, 0, 1)));
  EXPECT_EQ(c.borderSize, 0);
  // A single value is stored apart from the four sides and resets them, so one form replaces the
  // other.
  c.ApplyAttribute(L"bordersize", L"2");
  EXPECT_EQ(c.borderSize, 2);
  EXPECT_EQ(Values(c.sideBorderSizes), Values(Rect(0, 0, 0, 0)));
}

TEST(AttributeStrings, BothQuotesAndOneBlankBetweenPairs) {
  struct Case {
    std::wstring text;
    std::wstring name, tooltip;
  } cases[] = {
      {L"name=\"a\" tooltiptext='b'", L"a", L"b"},
      {L"name='say \"hi\"' tooltiptext=\"it's\"", L"say \"hi\"", L"it's"},
      {L"name=\"a\"  tooltiptext='b'", L"a", L""},      // two blanks: the second pair is lost
      {L"name=a tooltiptext='b'", L"", L""},             // unquoted value stops the parse
      {L"name='a' tooltiptext='b", L"a", L""},           // unclosed quote: the pair is not applied
      {L"name='a'tooltiptext='b'", L"a", L""},           // no blank: the string ends
  };
  for (const Case& c : cases) {
    // With a fresh control per case, an empty field shows that its pair was never applied.
    Control control;
    control.ApplyAttributeString(c.text);
    EXPECT_EQ(control.name, c.name) << c.text;
    EXPECT_EQ(control.tooltipText, c.tooltip) << c.text;
  }
}

TEST(AttributeClasses, GlobalClassesHideWindowClassesOfTheSameName) {
  uitest::TestWindow window;
  ui::UiGlobals::classTable[L"shared"] = L"tooltiptext='global'";
  window.AddClass(L"shared", L"tooltiptext='window'");
  window.AddClass(L"local", L"dataid='from window'");
  auto* root = new Control;
  window.SetRoot(root);
  // Extra blanks around class names are skipped, unlike those between the pairs of an attribute
  // string.
  root->ApplyAttribute(L"class", L" local  shared ");
  EXPECT_EQ(root->dataId, L"from window");
  EXPECT_EQ(root->tooltipText, L"global");
  ui::UiGlobals::classTable.clear();
}

TEST(AttributeActions, ADotPrefixSearchesOnlyTheOwnSubtree) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* panel = new ui::Box;
  auto* inside = new Control;
  auto* outside = new Control;
  inside->name = L"label";
  outside->name = L"title";
  panel->Add(inside);
  root->Add(panel);
  root->Add(outside);
  window.SetRoot(root);
  // The call reports true although the subtree of panel holds no title and nothing is applied.
  EXPECT_TRUE(panel->ApplyAttributesToReceiver(L"./title", L"dataid='x'", nullptr));
  EXPECT_EQ(outside->dataId, L"");
  panel->ApplyAttributesToReceiver(L".\\label", L"dataid='y'", nullptr);
  EXPECT_EQ(inside->dataId, L"y");
  // Without the dot the search goes beyond panel, so its sibling is found.
  panel->ApplyAttributesToReceiver(L"title", L"dataid='z'", nullptr);
  EXPECT_EQ(outside->dataId, L"z");
}

TEST(AttributeChannels, AListWithoutTheCurrentChannelHidesTheControl) {
  ui::UiGlobals::channel = L"VN";
  Control listed, unlisted, empty;
  listed.ApplyAttribute(L"channel", L"AppStore VN");
  unlisted.ApplyAttribute(L"channel", L"AppStore");
  // An empty list names no channel, so it hides the control too.
  empty.ApplyAttribute(L"channel", L"");
  EXPECT_TRUE(listed.IsVisible());
  EXPECT_FALSE(unlisted.IsVisible());
  EXPECT_FALSE(empty.IsVisible());
  ui::UiGlobals::channel = L"AppStore";
}

}  // namespace
