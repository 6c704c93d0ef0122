// The common controls family (common_controls_win.cpp): track bars, progress bars, up-downs,
// animations and tree views.
#pragma once
#include <vector>

#include "form_view/control_adapter_win.hpp"
#include "forms/tree_nodes.hpp"

namespace setup {

// A tree view's nodes as its window shows them, in depth-first order (text and depth), and
// the selected node's place in that order (-1 for none).
std::vector<forms::TreeNodeData> ShownNodes(const FormControl& c);
int SelectedNode(const FormControl& c);
// Whether a tree's item has child items in the window.
bool HasChildren(HWND tree, HTREEITEM item);
// The text of a tree's node, "" for none.
std::string TreeItemText(const FormControl& c, HTREEITEM item);

// A tree's selection and clicks: Change, MouseUp (tree views and shell trees).
LRESULT TreeNotify(FormSite& site, FormControl& c, NMHDR* n);

extern const ControlAdapter kCommonControls;

}  // namespace setup
