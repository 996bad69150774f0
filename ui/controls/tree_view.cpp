/*
 * Keeps the same nodes in two structures: the parent and child links of the nodes, which give the
 * tree its shape, and the flat list inherited from the list box, which holds them depth first.
 * Adding a node links it under its parent, sets the depths and then enters its subtree in the
 * list; removing unlinks it first and then takes out the run of list items its subtree occupies.
 * Index arithmetic in both directions relies on a subtree being one unbroken run. Expanding and
 * collapsing leaves the list as it is and only changes what the nodes answer about their
 * visibility.
 */
#include "ui/controls/tree_view.h"

#include <windows.h>

#include <algorithm>

#include "ui/core/dpi_scale.h"
#include "ui/core/event_args.h"
#include "ui/core/image_spec.h"
#include "ui/core/window.h"

namespace ui {

// A set `tree_` means the list deletes the child nodes too, so deleting them here would free them
// twice.
TreeNode::~TreeNode() {
  if (tree_) return;
  for (TreeNode* child : childNodes_) delete child;
}

// The question climbs the parent links, so one collapsed node anywhere above hides the whole
// subtree without a flag being changed in it.
bool TreeNode::IsVisible() const {
  if (!visible || !internalVisible) return false;
  return !parentNode_ || (parentNode_->expanded_ && parentNode_->IsVisible());
}

void TreeNode::SetInternalVisible(bool value) {
  Control::SetInternalVisible(value);
  for (Control* child : children_) child->SetInternalVisible(visible && internalVisible);
}

bool TreeNode::AddAt(Control* child, int32_t index) {
  // `index` is not used for a node: it goes behind the existing child nodes.
  if (auto* node = dynamic_cast<TreeNode*>(child)) return AddChildNode(node);
  if (!ListContainerElement::AddAt(child, index)) return false;
  // A node hidden by a collapsed ancestor still shows its content once it is expanded.
  child->SetInternalVisible(visible && internalVisible);
  return true;
}

void TreeNode::HandleEvent(EventArgs& event) {
  if (event.kind != EventKind::InternalDoubleClick || childNodes_.empty()) {
    ListContainerElement::HandleEvent(event);
    return;
  }
  // The base class runs event handlers, and one of them may destroy this node. The weak flag tells
  // whether `expanded_` may still be touched afterwards.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  ListContainerElement::HandleEvent(event);
  if (!alive.expired()) SetExpanded(!expanded_);
}

bool TreeNode::OnToggleExpand(EventArgs* event) {
  Control* sender = event ? event->sender : nullptr;
  // The node to toggle is found from the sender upwards and need not be `this`; the innermost
  // enclosing node wins. Without an event or an enclosing node nothing is toggled.
  for (Control* at = sender; at; at = at->GetParent()) {
    if (auto* node = dynamic_cast<TreeNode*>(at)) {
      node->SetExpanded(!node->expanded_);
      break;
    }
  }
  return true;
}

void TreeNode::AttachExpander(Control* expander) {
  if (!expander) return;
  expander->AttachEvent(EventKind::Click, BindWeak([this](EventArgs* event) { return OnToggleExpand(event); }));
}

void TreeNode::SetExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  // Outside a tree only the flag is kept; there is no selection to move and no layout to renew.
  if (!tree_) return;
  if (!expanded) {
    TreeNode* selected = tree_->GetSelectedNode();
    if (selected && IsAncestorOf(selected)) {
      // The focus is read before the selection moves, because it is the old node's state that
      // decides what is passed on to the new selection.
      const bool focused = selected->HasFocus();
      tree_->SelectItem(GetIndex(), focused, true);
    }
  }
  tree_->Relayout();
  Invalidate();
}

TreeNode* TreeNode::GetChildNode(int32_t index) const {
  if (index < 0 || index >= GetChildNodeCount()) return nullptr;
  return childNodes_[static_cast<size_t>(index)];
}

int32_t TreeNode::GetChildNodeIndex(const TreeNode* child) const {
  const auto it = std::find(childNodes_.begin(), childNodes_.end(), child);
  return it == childNodes_.end() ? -1 : static_cast<int32_t>(it - childNodes_.begin());
}

// Hides the root from callers. The private code uses `parentNode_` directly where the root counts
// as a parent.
TreeNode* TreeNode::GetParentNode() const {
  if (parentNode_ && tree_ && parentNode_ == tree_->GetRootNode()) return nullptr;
  return parentNode_;
}

// The search starts at the parent, so a node is not its own ancestor, and null has none.
bool TreeNode::IsAncestorOf(const TreeNode* node) const {
  for (const TreeNode* at = node ? node->parentNode_ : nullptr; at; at = at->parentNode_) {
    if (at == this) return true;
  }
  return false;
}

const TreeNode* TreeNode::LastDescendant() const {
  const TreeNode* last = this;
  while (!last->childNodes_.empty()) last = last->childNodes_.back();
  return last;
}

// The root has depth -1, so a child of it gets 0 and a grandchild 1.
void TreeNode::SetDepth(int32_t depth) {
  depth_ = depth;
  for (TreeNode* child : childNodes_) child->SetDepth(depth + 1);
}

// A node is written before its child nodes and each child's subtree is finished before the next
// child, which is exactly the order of the tree's list.
void TreeNode::CollectSubtree(std::vector<TreeNode*>& out) {
  out.push_back(this);
  for (TreeNode* child : childNodes_) child->CollectSubtree(out);
}

bool TreeNode::AddChildNodeAt(TreeNode* child, int32_t index) {
  if (!child || child == this || index < 0 || index > GetChildNodeCount()) return false;
  // A child that is an ancestor of this node would close a ring of links, and every recursive walk
  // over the nodes would then run without end.
  if (child->parent || child->parentNode_ || child->tree_ || child->IsAncestorOf(this)) return false;
  // Where the child's subtree enters the tree's list: before the sibling it goes in front of,
  // else after the last node of this node's subtree.
  const int32_t listIndex = index < GetChildNodeCount() ? childNodes_[static_cast<size_t>(index)]->GetIndex()
                                                        : LastDescendant()->GetIndex() + 1;
  // The list position had to be computed before this insert, since afterwards the last descendant
  // may be the new child, which is not in the list yet. Example: A at 0 has child B at 1, and C
  // follows at 2. A node appended to A gets 1 + 1 = 2 and pushes C to 3.
  childNodes_.insert(childNodes_.begin() + index, child);
  child->parentNode_ = this;
  // Depths come before the list insertion, which turns them into indents.
  child->SetDepth(depth_ + 1);
  if (tree_) tree_->InsertSubtree(child, listIndex);
  return true;
}

bool TreeNode::RemoveChildNode(TreeNode* child) {
  const int32_t index = GetChildNodeIndex(child);
  if (!child || index < 0) return false;
  childNodes_.erase(childNodes_.begin() + index);
  child->parentNode_ = nullptr;
  if (tree_) {
    // The subtree is already unlinked from this node but still carries its `tree_`, and the tree
    // destroys it as list items. Outside a tree, deleting the child is enough, as its destructor
    // takes the descendants along.
    tree_->RemoveSubtree(child);
  } else {
    delete child;
  }
  return true;
}

void TreeNode::RemoveAllChildNodes() {
  while (!childNodes_.empty()) RemoveChildNode(childNodes_.back());
}

TreeView::TreeView() : ListBox(std::make_unique<VLayout>()), root_(std::make_unique<TreeNode>()) {
  // With its tree set, the root passes nodes added to it on to the list, although it is never a
  // list item itself.
  root_->tree_ = this;
}

TreeView::~TreeView() {
  // The list deletes the nodes; the root's links to them go first.
  root_->childNodes_.clear();
  root_.reset();
}

void TreeView::SetOwner(Window* owner, Box* container, bool initialize) {
  ListBox::SetOwner(owner, container, initialize);
  // The root is not in the list, so the list does not hand it the window; it has to be given here.
  if (container) root_->SetOwner(owner, container, initialize);
}

void TreeView::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"indent") {
    SetIndent(ParseLayoutInt(value));
  } else if (name == L"scrollselect") {
    ListBox::ApplyAttribute(name, value);
  } else {
    // Goes past the list box on purpose of the dispatch above: of its own attributes only
    // "scrollselect" reaches it.
    ScrollableBox::ApplyAttribute(name, value);
  }
}

void TreeView::SetIndent(int32_t indent) {
  indent_ = indent;
  for (Control* child : children_) {
    if (auto* node = dynamic_cast<TreeNode*>(child)) ApplyIndent(node);
  }
}

void TreeView::ApplyIndent(TreeNode* node) const {
  RECT margin = node->Margin();
  // Replaces the left margin. Depth 2 with an indent of 20 gives 40 before scaling; a depth of -1
  // counts as 0.
  margin.left = DpiScale::Instance().ScaleInt(std::max(node->depth_, 0) * indent_);
  node->SetMargin(margin, false);
}

bool TreeView::Add(Control* child) { return AddAt(child, root_->GetChildNodeCount()); }

// `index` counts top-level nodes, not list items: with A, its child B, and then C, index 1 means
// in front of C, which is list position 2.
bool TreeView::AddAt(Control* child, int32_t index) {
  auto* node = dynamic_cast<TreeNode*>(child);
  return node && root_->AddChildNodeAt(node, index);
}

bool TreeView::Remove(Control*) { return true; }

bool TreeView::RemoveAt(int32_t) { return true; }

void TreeView::RemoveAll() {}

TreeNode* TreeView::GetSelectedNode() const { return dynamic_cast<TreeNode*>(GetItemAt(GetSelectedIndex())); }

void TreeView::InsertSubtree(TreeNode* node, int32_t index) {
  std::vector<TreeNode*> nodes;
  node->CollectSubtree(nodes);
  for (TreeNode* each : nodes) {
    each->tree_ = this;
    ApplyIndent(each);
    // AddItemAt() fills the list itself; AddAt() would lead back to the root.
    AddItemAt(each, index++);
  }
}

void TreeView::RemoveSubtree(TreeNode* node) {
  std::vector<TreeNode*> nodes;
  node->CollectSubtree(nodes);
  const int32_t first = node->GetIndex();
  const int32_t selected = GetSelectedIndex();
  // With the subtree at 3 and four nodes long, selections 3 to 6 are inside. No selection, -1, is
  // below every index.
  const bool selectionInside = selected >= first && selected < first + static_cast<int32_t>(nodes.size());
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  if (selectionInside) {
    SelectItem(-1, false, true);
    // Deselecting can run handlers that destroy the tree, and the nodes with it.
    if (alive.expired()) return;
  }
  // The list destroys every node of the subtree; none of them owns another any more.
  for (TreeNode* each : nodes) {
    // Both links go together: with `tree_` null the destructor deletes whatever is still in
    // `childNodes_`.
    each->childNodes_.clear();
    each->tree_ = nullptr;
  }
  // Each removal moves the next node of the subtree down to `first`, so the index stays the same.
  for (size_t i = 0; i < nodes.size(); ++i) RemoveItemAt(first);
  if (selectionInside) SelectItem(FindSelectable(first, false), false, true);
}

void TreeView::SelectNode(TreeNode* node) {
  // Null arrives here when Left is pressed on a top-level node.
  if (node) SelectItem(node->GetIndex(), true, true);
}

void TreeView::HandleEvent(EventArgs& event) {
  TreeNode* node = event.kind == EventKind::KeyDown ? GetSelectedNode() : nullptr;
  if (!node) {
    ListBox::HandleEvent(event);
    return;
  }
  const bool hasChildren = node->GetChildNodeCount() > 0;
  switch (event.keyChar) {
    case VK_RIGHT:
      // The four keys handled here end in this switch and do not reach the list box, even when
      // they change nothing.
      if (!hasChildren) return;
      if (!node->IsExpanded()) {
        node->SetExpanded(true);
      } else {
        SelectNode(node->GetChildNode(0));
      }
      return;
    case VK_LEFT:
      if (hasChildren && node->IsExpanded()) {
        node->SetExpanded(false);
      } else {
        SelectNode(node->GetParentNode());
      }
      return;
    case VK_ADD: node->SetExpanded(true); return;
    case VK_SUBTRACT: node->SetExpanded(false); return;
    default: break;
  }
  ListBox::HandleEvent(event);
}

}  // namespace ui
