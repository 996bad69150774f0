// The tree view: nodes in depth-first order in one list, indented by depth, hidden under a
// collapsed ancestor, expanded and collapsed by the mouse and the keys, and a selection that
// never stays on a hidden node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/tree_view.h"
#include "ui/core/layout_builder.h"

namespace {

using scrolltest::ScrollTest;
using ui::EventKind;
using uitest::Rect;

// Every node has this height, so an expected top is the count of visible nodes above it times 24:
// a1x, third in the list, stands at 48.
constexpr int kNodeHeight = 24;

// A node named `name` showing its name, with an expander button at its left end.
ui::TreeNode* Node(const std::wstring& name) {
  auto* node = new ui::TreeNode();
  node->name = name;
  node->SetFixedHeight(kNodeHeight, false);
  // The left padding of 24 keeps the text clear of the expander, which covers the first 20 pixels.
  node->ApplyAttribute(L"textpadding", L"24,0,0,0");
  node->SetText(name);
  auto* expander = new ui::Button();
  expander->SetFixedWidth(20, false, false);
  expander->SetFixedHeight(kNodeHeight, false);
  node->Add(expander);
  // Add puts the button inside the node, and AttachExpander ties its clicks to expanding and
  // collapsing. The click test needs both steps when it presses at (10, 12).
  node->AttachExpander(expander);
  return node;
}

// A window whose class asks for double clicks, as the skinned windows do.
class DoubleClickWindow : public wintest::NativeWindow {
 public:
  DoubleClickWindow() : NativeWindow(L"TreeViewTestWindow") {}
  // Windows sends WM_LBUTTONDBLCLK only to windows whose class has this style. Without it the
  // second press would arrive as another plain button-down.
  UINT ClassStyle() const override { return CS_DBLCLKS; }
};

class TreeViewTest : public ScrollTest {
 protected:
  // a (a1 (a1x), a2), b, indented by 20 pixels a depth.
  void SetUp() override {
    ScrollTest::SetUp();
    tree_ = new ui::TreeView();
    tree_->ApplyAttribute(L"indent", L"20");
    tree_->ApplyAttribute(L"vscrollbar", L"true");
    a_ = Node(L"a");
    a1_ = Node(L"a1");
    a1x_ = Node(L"a1x");
    a2_ = Node(L"a2");
    b_ = Node(L"b");
    ASSERT_TRUE(tree_->GetRootNode()->AddChildNode(a_));
    ASSERT_TRUE(a_->AddChildNode(a1_));
    ASSERT_TRUE(a_->AddChildNode(a2_));
    // a1x is added when a2 already stands right behind a1, so it has to be inserted in the middle
    // of the list: a, a1, a2 becomes a, a1, a1x, a2.
    ASSERT_TRUE(a1_->AddChildNode(a1x_));
    ASSERT_TRUE(tree_->GetRootNode()->AddChildNode(b_));
  }

  void TearDown() override {
    // A test that never calls Place leaves the tree without a parent, so the fixture frees it
    // here. A placed tree is left to its parent.
    if (!tree_->GetParent()) delete tree_;
    ScrollTest::TearDown();
  }

  // The names of the list's items in order, with their tops; hidden ones as "-".
  std::vector<std::wstring> Shown(ui::TreeView* tree) const {
    // Setting the position the tree already has lays its items out again, so changes made since
    // the last layout show in the tops read below.
    tree->SetPosition(tree->GetPosition());
    std::vector<std::wstring> shown;
    for (int i = 0; i < tree->GetCount(); ++i) {
      ui::Control* node = tree->GetItemAt(i);
      const RECT r = node->GetPosition();
      // A visible node reads "name@left,top", such as "a1@20,24". A hidden one gives only its
      // name, because its old position means nothing.
      shown.push_back(node->IsVisible() ? node->name + L"@" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top)
                                        : L"-" + node->name);
    }
    return shown;
  }

  ui::TreeView* tree_ = nullptr;
  ui::TreeNode* a_ = nullptr;
  ui::TreeNode* a1_ = nullptr;
  ui::TreeNode* a1x_ = nullptr;
  ui::TreeNode* a2_ = nullptr;
  ui::TreeNode* b_ = nullptr;
};

TEST_F(TreeViewTest, NodesStandInDepthFirstOrderIndentedByDepth) {
  Place(tree_, Rect(0, 0, 200, 300));
  // The left edge is depth times indent: a1x at depth 2 stands at 2 * 20 = 40.
  EXPECT_EQ(Shown(tree_), (std::vector<std::wstring>{L"a@0,0", L"a1@20,24", L"a1x@40,48", L"a2@20,72", L"b@0,96"}));
  const std::vector<int> depths{a_->GetDepth(), a1_->GetDepth(), a1x_->GetDepth(), a2_->GetDepth(), b_->GetDepth()};
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 1, 0}));
  EXPECT_EQ(a1x_->GetParentNode(), a1_);
  EXPECT_EQ(a_->GetParentNode(), nullptr) << "top-level nodes hang from the invisible root";
  // The index counts through the whole list, not among siblings: a2 is the second child of a but
  // the fourth node overall.
  EXPECT_EQ(a2_->GetIndex(), 3);
  EXPECT_EQ(a_->GetTreeView(), tree_);

  // A subtree built apart enters the list whole, after the last node of its new parent.
  ui::TreeNode* c = Node(L"c");
  ASSERT_TRUE(c->AddChildNode(Node(L"c1")));
  // The position 0 counts among the children of a1, so c lands directly behind a1 and ahead of
  // a1x, and brings c1 along.
  ASSERT_TRUE(a1_->AddChildNodeAt(c, 0));
  // The new indent also moves nodes that are already in the list: a1x goes from 40 to 20, and c1
  // at depth 3 stands at 30.
  tree_->SetIndent(10);
  EXPECT_EQ(Shown(tree_), (std::vector<std::wstring>{L"a@0,0", L"a1@10,24", L"c@20,48", L"c1@30,72", L"a1x@20,96",
                                                     L"a2@10,120", L"b@0,144"}));
}

TEST_F(TreeViewTest, ACollapsedNodeHidesItsWholeSubtreeUntilExpandedAgain) {
  Place(tree_, Rect(0, 0, 200, 300));
  a_->SetExpanded(false);
  EXPECT_FALSE(a1x_->IsVisible()) << "its own flags are set, its grandparent is collapsed";
  // Hidden nodes take up no room, so b moves up from 96 to 24, right below a.
  EXPECT_EQ(Shown(tree_), (std::vector<std::wstring>{L"a@0,0", L"-a1", L"-a1x", L"-a2", L"b@0,24"}));
  ui::EventArgs toggle;
  toggle.sender = a_;
  // The handler is called directly, with no window or mouse. As a is collapsed, the toggle expands
  // it, and a1x comes back too because a1 itself was never collapsed.
  EXPECT_TRUE(a_->OnToggleExpand(&toggle));
  EXPECT_EQ(Shown(tree_), (std::vector<std::wstring>{L"a@0,0", L"a1@20,24", L"a1x@40,48", L"a2@20,72", L"b@0,96"}));
  b_->SetVisible(false);
  EXPECT_FALSE(b_->IsVisible()) << "a top-level node follows its own flags";
}

TEST_F(TreeViewTest, CollapsingAboveTheSelectedNodeSelectsTheCollapsedNode) {
  Place(tree_, Rect(0, 0, 200, 300));
  std::vector<scrolltest::Logged> log;
  ASSERT_TRUE(tree_->SelectItem(a1x_->GetIndex(), false, false));
  // Logging starts after the first selection, so the log holds only what the collapse raises.
  scrolltest::LogEvents(tree_, log, {EventKind::Select});
  a_->SetExpanded(false);
  EXPECT_EQ(tree_->GetSelectedNode(), a_);
  EXPECT_FALSE(a1x_->IsSelected());
  // Exactly one Select is expected, carrying the new index 0 (a) and the old index 2 (a1x).
  EXPECT_EQ(log, (std::vector<scrolltest::Logged>{{EventKind::Select, tree_, 0, 2}}));
}

TEST_F(TreeViewTest, RemovingANodeDestroysItsSubtreeAndMovesTheSelectionToTheNodeInItsPlace) {
  Place(tree_, Rect(0, 0, 200, 300));
  ASSERT_TRUE(tree_->SelectItem(a1x_->GetIndex(), false, false));
  // This takes a1 and a1x out of the list, so a2 moves from index 3 to index 1, where a1 stood,
  // and receives the selection. The test does not use a1_ or a1x_ after this.
  ASSERT_TRUE(a_->RemoveChildNode(a1_));
  EXPECT_EQ(Shown(tree_), (std::vector<std::wstring>{L"a@0,0", L"a2@20,24", L"b@0,48"}));
  EXPECT_EQ(tree_->GetSelectedNode(), a2_);
  EXPECT_EQ(a_->GetChildNodeCount(), 1);
  EXPECT_EQ(b_->GetIndex(), 2);
  EXPECT_FALSE(a_->RemoveChildNode(b_)) << "not its child";
  tree_->GetRootNode()->RemoveAllChildNodes();
  EXPECT_EQ(tree_->GetCount(), 0);
  EXPECT_EQ(tree_->GetSelectedIndex(), -1);
}

TEST_F(TreeViewTest, ANodeHasOnePlaceAndNoCycles) {
  // This node lives on the stack, so every attempt to put it into the tree must be refused. An
  // accepted one would leave the tree pointing at a dead local.
  ui::TreeNode detached;
  struct Case {
    const char* what;
    ui::TreeNode* parent;
    ui::TreeNode* child;
    int index;
  };
  // a has two children, so 0 to 2 are valid places for a new one and 3 is the first index to be
  // refused.
  for (const Case& c : {Case{"null", a_, nullptr, 0}, Case{"already in the tree", b_, a1_, 0},
                        Case{"index beyond the children", a_, &detached, 3}, Case{"itself", a_, a_, 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.parent->AddChildNodeAt(c.child, c.index));
  }
  ASSERT_TRUE(detached.AddChildNode(Node(L"d1")));
  EXPECT_FALSE(detached.GetChildNode(0)->AddChildNode(&detached)) << "a node under its own descendant";
  // The five nodes from SetUp are still the whole list: a refused add changes nothing.
  EXPECT_EQ(tree_->GetCount(), 5);
}

TEST_F(TreeViewTest, TheBoxOperationsOfTheTreeTakeOnlyNodes) {
  Place(tree_, Rect(0, 0, 200, 300));
  ui::Button stray;
  EXPECT_FALSE(tree_->Add(&stray)) << "the caller keeps a control that is no node";
  // Remove reports success although a stays where it is; the count of 5 below shows that neither
  // this call nor RemoveAll took a node out.
  EXPECT_TRUE(tree_->Remove(a_));
  tree_->RemoveAll();
  EXPECT_EQ(tree_->GetCount(), 5) << "the tree changes through its nodes only";
  EXPECT_TRUE(tree_->Add(Node(L"c")));
  EXPECT_EQ(tree_->GetItemAt(5)->name, L"c");
}

TEST_F(TreeViewTest, LayoutsBuildNestedNodes) {
  ui::RegisterTextControls();
  ui::LayoutBuilder builder;
  std::unique_ptr<ui::Control> root(builder.Build(
      L"<Window><TreeView indent=\"16\" scrollselect=\"true\"><TreeNode name=\"x\" height=\"20\">"
      L"<TreeNode name=\"x1\" height=\"20\"/><TreeNode name=\"x2\" height=\"20\"/></TreeNode>"
      L"<TreeNode name=\"y\" height=\"20\"/></TreeView></Window>",
      nullptr, nullptr, nullptr, nullptr));
  auto* tree = dynamic_cast<ui::TreeView*>(root.get());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetIndent(), 16);
  EXPECT_TRUE(tree->IsScrollSelect());
  // The tree has no window or parent to arrange it, so it gets its rectangle by hand before the
  // nodes are read.
  tree->SetPosition(Rect(0, 0, 100, 200));
  EXPECT_EQ(Shown(tree), (std::vector<std::wstring>{L"x@0,0", L"x1@16,20", L"x2@16,40", L"y@0,60"}));
  EXPECT_NE(ui::ControlFactory::Create(L"TreeNode"), nullptr);
}

// The user: a click on an expander, a double click on a node, and the keys.
TEST_F(TreeViewTest, TheUserExpandsAndCollapsesByClicksAndKeys) {
  wintest::WindowPtr window(new DoubleClickWindow);
  HWND hwnd = window->CreateNative(nullptr, L"", WS_POPUP, 0, false, RECT{100, 100, 500, 400});
  ASSERT_NE(hwnd, nullptr);
  window->AttachNativeHandle(hwnd);
  window->SetShadowAttached(false);
  window->Show(true, true);
  auto* root = new ui::Box();
  window->SetRoot(root);
  tree_->SetFixedWidth(200, false, false);
  tree_->SetFixedHeight(300, false);
  root->Add(tree_);
  // The paint arranges the controls; before it, a click would find no node at its place.
  wintest::PaintNow(*window);
  // Clicks a second apart, unless `twice` makes a double click.
  auto click = [&](POINT client, bool twice = false) {
    // Two of the clicks below hit the same point one after the other. Without the pause the second
    // could count as a double click.
    if (!twice) clock_.Advance(std::chrono::seconds(1));
    platform::testing::Click(platform::testing::ScreenPoint(hwnd, client));
    platform::testing::PumpMessages();
    wintest::PaintNow(*window);
  };
  auto key = [&](UINT vk) {
    platform::testing::TypeKey(vk);
    platform::testing::PumpMessages();
    wintest::PaintNow(*window);
  };

  click(POINT{10, 12});
  EXPECT_FALSE(a_->IsExpanded()) << "the expander of a";
  EXPECT_EQ(b_->GetPosition().top, kNodeHeight);
  click(POINT{10, 12});
  EXPECT_TRUE(a_->IsExpanded());
  // Four visible nodes stand above b again: 4 * 24 = 96.
  EXPECT_EQ(b_->GetPosition().top, 4 * kNodeHeight);

  // y = 36 is the middle of the second row, and x = 100 lies right of the expander of a1, which
  // ends at 20 + 20 = 40.
  click(POINT{100, kNodeHeight + 12});
  EXPECT_EQ(tree_->GetSelectedNode(), a1_) << "a click on the text selects";
  // The clock stands still here, so this click pairs with the one just before it.
  click(POINT{100, kNodeHeight + 12}, true);
  EXPECT_FALSE(a1_->IsExpanded()) << "a double click toggles";
  EXPECT_FALSE(a1x_->IsVisible());

  // On a collapsed node Right only expands and the selection stays on a1; it takes a second press
  // to move to the child.
  key(VK_RIGHT);
  EXPECT_TRUE(a1_->IsExpanded());
  key(VK_RIGHT);
  EXPECT_EQ(tree_->GetSelectedNode(), a1x_) << "Right on an expanded node goes to its first child";
  key(VK_LEFT);
  EXPECT_EQ(tree_->GetSelectedNode(), a1_) << "Left on a leaf goes to its parent";
  key(VK_LEFT);
  EXPECT_FALSE(a1_->IsExpanded());
  key(VK_DOWN);
  EXPECT_EQ(tree_->GetSelectedNode(), a2_) << "Down skips the hidden node";
  key(VK_LEFT);
  EXPECT_EQ(tree_->GetSelectedNode(), a_);
  key(VK_SUBTRACT);
  EXPECT_FALSE(a_->IsExpanded());
  key(VK_DOWN);
  EXPECT_EQ(tree_->GetSelectedNode(), b_);
  // The plus key acts on the selected node, so the selection has to go back from b to a first.
  key(VK_UP);
  key(VK_ADD);
  EXPECT_TRUE(a_->IsExpanded());
  EXPECT_EQ(b_->GetPosition().top, 3 * kNodeHeight) << "a1 stays collapsed";
  platform::testing::ResetUserInput();
}

}  // namespace
