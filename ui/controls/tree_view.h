// ui::TreeView and ui::TreeNode: a vertical list whose items form a tree. Every node of the tree
// is an item of the tree's list, in depth-first order; a node knows its tree, its parent node,
// its depth and its child nodes, and shows only while every ancestor node is expanded. The tree
// owns an invisible root node whose child nodes are the top-level nodes.
//
// Nodes are put into a tree through their parent node (`TreeNode::AddChildNode`, or `Box::Add`
// of a node with another node, as layout files do); the tree places the whole subtree in its
// list and indents each node by its depth. A node expands and collapses by a double click, by
// a click on an expander attached to it, and by the keys Right, Left, + and - on the selected
// node. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/list_box.h"

namespace ui {

class TreeView;

class TreeNode : public ListContainerElement {
 public:
  TreeNode() = default;
  // Deletes the child nodes it owns: those of a node that is in no tree. In a tree the tree's
  // list owns every node.
  ~TreeNode() override;

  // Its own flags, and every ancestor node expanded and visible.
  bool IsVisible() const override;
  // The node's content follows the node's own flags, not the ancestor rule.
  void SetInternalVisible(bool visible) override;
  void HandleEvent(EventArgs& event) override;
  // A node given to a node becomes its last child node; any other control is the node's content.
  bool AddAt(Control* child, int32_t index) override;

  // Flips the expanded flag of the node that sent the event (or holds its sender) and lays the
  // tree out again; true. Meant as an event handler, for example of an expander inside the node.
  virtual bool OnToggleExpand(EventArgs* event);

  // Inserts `child` (with its own child nodes) as child node `index`; false for a null node, an
  // index above the child count, a node that already has a place (in a box, a tree or under
  // another node) or one of this node's ancestors.
  bool AddChildNodeAt(TreeNode* child, int32_t index);
  bool AddChildNode(TreeNode* child) { return AddChildNodeAt(child, GetChildNodeCount()); }
  // Removes the child node and destroys it with its descendants; false when it is not a child.
  bool RemoveChildNode(TreeNode* child);
  void RemoveAllChildNodes();

  // Toggles by a click on `expander`, a control inside the node.
  void AttachExpander(Control* expander);
  // Expands or collapses; a collapse that hides the selected node selects this node instead.
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return expanded_; }

  int32_t GetChildNodeCount() const { return static_cast<int32_t>(childNodes_.size()); }
  TreeNode* GetChildNode(int32_t index) const;
  int32_t GetChildNodeIndex(const TreeNode* child) const;
  // Null for a top-level node (its parent is the tree's invisible root) and a detached node.
  TreeNode* GetParentNode() const;
  TreeView* GetTreeView() const { return tree_; }
  // 0 for a top-level node, -1 for the root and a node that has no parent.
  int32_t GetDepth() const { return depth_; }
  bool IsAncestorOf(const TreeNode* node) const;

 private:
  friend class TreeView;

  // The node itself when it has no child nodes, else the last node of its subtree.
  const TreeNode* LastDescendant() const;
  // Gives the subtree its depths from this node's.
  void SetDepth(int32_t depth);
  // The nodes of the subtree, this one first, in depth-first order.
  void CollectSubtree(std::vector<TreeNode*>& out);

  int32_t depth_ = -1;
  bool expanded_ = true;
  TreeView* tree_ = nullptr;
  TreeNode* parentNode_ = nullptr;
  std::vector<TreeNode*> childNodes_;
};

class TreeView : public ListBox {
 public:
  TreeView();
  ~TreeView() override;

  void SetOwner(Window* window, Box* parent, bool initialize) override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void HandleEvent(EventArgs& event) override;
  // A node becomes the last top-level node; other controls are refused (the caller keeps them).
  bool Add(Control* child) override;
  bool AddAt(Control* child, int32_t index) override;
  // The tree's content changes through its nodes: these do nothing.
  bool Remove(Control* child) override;
  bool RemoveAt(int32_t index) override;
  void RemoveAll() override;

  TreeNode* GetRootNode() const { return root_.get(); }
  TreeNode* GetSelectedNode() const;
  // The horizontal step per depth, in pixels at 100 %.
  int32_t GetIndent() const { return indent_; }
  void SetIndent(int32_t indent);

 private:
  friend class TreeNode;

  // Puts `node` and its subtree into the list from `index` on.
  void InsertSubtree(TreeNode* node, int32_t index);
  // Takes `node` and its subtree out of the list (destroying them); a selection inside moves to
  // the nearest node left.
  void RemoveSubtree(TreeNode* node);
  void ApplyIndent(TreeNode* node) const;
  void SelectNode(TreeNode* node);

  std::unique_ptr<TreeNode> root_;
  int32_t indent_ = 0;
};

}  // namespace ui
