// The common controls family: track bars, progress bars, up-downs (with their buddy),
// animations (a file or one of the shell's), tree views with their designed nodes and the
// nodes the runtime gives them (with the feature images of a component tree); their window
// styles, settings, state and notifications.
#include "form_view/common_controls_win.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "feature_menu_win.hpp"


namespace setup {

using forms::ControlClass;

// Picks the window class and style bits for one component. A class outside this family takes the
// default branch, leaving cls as the caller set it and returning no bits. Settings that are window
// messages rather than style bits are sent later by UpdateCommon.
static DWORD CommonStyle(const FormProperties& p, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
  DWORD s = 0;
  switch (k) {
    case ControlClass::TrackBar: {
      cls = TRACKBAR_CLASSA;
      s |= TabStop(p, i);
      if (p.Text(i, "Orientation") == "trVertical") s |= TBS_VERT;
      const std::string ticks = p.Text(i, "TickStyle");
      if (ticks == "tsNone")
        s |= TBS_NOTICKS;
      else if (ticks == "tsAuto")
        s |= TBS_AUTOTICKS;
      const std::string marks = p.Text(i, "TickMarks");
      if (marks == "tmBoth")
        s |= TBS_BOTH;
      else if (marks == "tmTopLeft")
        s |= TBS_TOP;
      // The same test guards TBM_SETSEL in UpdateCommon. A track bar made without this style has
      // no selection range to show, so the two conditions have to stay alike.
      if (p.Int(i, "SelEnd") > p.Int(i, "SelStart")) s |= TBS_ENABLESELRANGE;
      break;
    }
    case ControlClass::ProgressBar:
      cls = PROGRESS_CLASSA;
      if (p.Bool(i, "Smooth")) s |= PBS_SMOOTH;
      if (p.Text(i, "Orientation") == "pbVertical") s |= PBS_VERTICAL;
      break;
    case ControlClass::UpDown:
      cls = UPDOWN_CLASSA;
      // UDS_SETBUDDYINT makes the up-down write its position into the buddy window as text. The
      // buddy itself is attached in UpdateCommon through UDM_SETBUDDY.
      s |= UDS_SETBUDDYINT | TabStop(p, i);
      if (p.Bool(i, "ArrowKeys")) s |= UDS_ARROWKEYS;
      if (p.Text(i, "Orientation") == "udHorizontal") s |= UDS_HORZ;
      if (p.Bool(i, "Wrap")) s |= UDS_WRAP;
      // The style bit has the opposite sense of the property: it is set when no thousands
      // separator is wanted.
      if (!p.Bool(i, "Thousands")) s |= UDS_NOTHOUSANDS;
      break;
    case ControlClass::Animate:
      cls = ANIMATE_CLASSA;
      s |= ACS_TRANSPARENT;
      if (p.Bool(i, "Center")) s |= ACS_CENTER;
      break;
    case ControlClass::TreeView:
      cls = WC_TREEVIEWA;
      s |= TVS_SHOWSELALWAYS | TabStop(p, i);
      ex |= WS_EX_CLIENTEDGE;
      if (p.Bool(i, "ShowButtons")) s |= TVS_HASBUTTONS;
      if (p.Bool(i, "ShowLines")) s |= TVS_HASLINES;
      if (p.Bool(i, "ShowRoot")) s |= TVS_LINESATROOT;
      break;
    default:
      break;
  }
  return s;
}

// Rebuilds the window's items from a list of texts and depths. c.nodes receives one handle per
// entry in the same order, so an index into it is also an index into the node list that was shown.
static void FillTree(FormControl& c, const std::vector<forms::TreeNodeData>& nodes) {
  SendMessageA(c.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  c.nodes.clear();
  std::vector<HTREEITEM> parents;  // the last node at each depth
  for (const forms::TreeNodeData& node : nodes) {
    // A depth can be at most one below the previous node, and a negative one counts as 0. With one
    // open parent, a node of depth 3 is taken as depth 1 and becomes that parent's child; a first
    // node of any depth lands at the root.
    const size_t depth = std::min(static_cast<size_t>(std::max(node.depth, 0)), parents.size());
    // Dropping the deeper entries closes the branches that this node ends, so parents.back() is
    // its own parent.
    parents.resize(depth);
    TVINSERTSTRUCTA insert{};
    insert.hParent = depth == 0 ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // The cast is needed because the structure's text pointer is not const; an insertion only
    // reads the text.
    insert.item.pszText = const_cast<char*>(node.text.c_str());
    HTREEITEM item =
        reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    c.nodes.push_back(item);
    parents.push_back(item);
  }
}

// The create hook of the whole family, hence the test of the kind. Without stored binary data the
// tree stays empty, and when parsing fails the reason is left in c.data_error.
static void LoadTreeNodes(FormSite& site, FormControl& c) {
  if (c.kind != ControlClass::TreeView) return;
  const forms::FormValue* data = site.model.components[c.index].Stored("Items.Data");
  if (!data || data->type != forms::ValueType::Binary) return;
  const auto nodes = forms::ParseTreeNodes(data->text, c.data_error);
  if (nodes) FillTree(c, *nodes);
}

std::string TreeItemText(const FormControl& c, HTREEITEM item) {
  char text[1024] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  // The null test comes first, so the window is never asked about a missing item. A refused
  // request gives the same empty text.
  if (!item || !SendMessageA(c.hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "";
  return text;
}

// The place of a window item in a tree view's nodes, -1 for none.
static int NodeIndex(const FormControl& c, HTREEITEM item) {
  const auto found = std::find(c.nodes.begin(), c.nodes.end(), item);
  return found == c.nodes.end() ? -1 : static_cast<int>(found - c.nodes.begin());
}

bool HasChildren(HWND tree, HTREEITEM item) {
  return SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)) != 0;
}

namespace {

// Tree nodes as the window shows them (depth) and as the model keeps them (parent).
std::vector<forms::TreeNode> ToModelNodes(const std::vector<forms::TreeNodeData>& data) {
  // Depths 0, 1, 1, 0 become parents -1, 0, 0, -1: the third node cuts the open list back to one
  // entry and finds node 0 again, and the last one empties it.
  std::vector<forms::TreeNode> nodes;
  std::vector<int> open;  // the last node seen at each depth
  for (const auto& d : data) {
    const size_t depth = static_cast<size_t>(std::max(0, d.depth));
    // The list is only ever shortened here. A depth that skips levels therefore hangs the node
    // under the deepest open one, as FillTree does.
    open.resize(std::min(open.size(), depth));
    nodes.push_back({d.text, open.empty() ? -1 : open.back()});
    open.push_back(static_cast<int>(nodes.size() - 1));
  }
  return nodes;
}

std::vector<forms::TreeNodeData> ToViewNodes(const std::vector<forms::TreeNode>& nodes) {
  std::vector<forms::TreeNodeData> data;
  for (const auto& n : nodes) {
    forms::TreeNodeData d;
    d.text = n.text;
    // The reverse of ToModelNodes: parents -1, 0, 1, 0 give depths 0, 1, 2, 1. data holds only the
    // nodes before this one, so a parent that does not come earlier in the list is not followed
    // and the node becomes a root.
    d.depth = n.parent >= 0 && static_cast<size_t>(n.parent) < data.size() ? data[static_cast<size_t>(n.parent)].depth + 1 : 0;
    data.push_back(d);
  }
  return data;
}

// Compares only what a rebuild of the window would change. Images, data and expansion are left out
// because ToModelNodes does not fill them.
bool SameNodes(const std::vector<forms::TreeNode>& a, const std::vector<forms::TreeNode>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].parent != b[i].parent) return false;
  return true;
}

// A component tree's images, data and expansion, from the model into the window.
void ShowFeatureNodes(const FormControl& c, const std::vector<forms::TreeNode>& nodes) {
  HWND tree = c.hwnd;
  HIMAGELIST images = FeatureImageList();
  // The list is handed over only when the window does not have it yet, so repeated updates do not
  // set it again.
  if (images && SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0) != reinterpret_cast<LRESULT>(images)) {
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
  }
  // Handles and model nodes are paired by index, which holds once ShowTreeState has brought the
  // two lists in step.
  for (size_t k = 0; k < c.nodes.size() && k < nodes.size(); ++k) {
    const forms::TreeNode& node = nodes[k];
    TVITEMA now{};
    now.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    now.stateMask = TVIS_EXPANDED;
    now.hItem = c.nodes[k];
    // The item's present values are read first, so that the messages below go out only for a
    // difference.
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&now))) continue;
    TVITEMA want{};
    want.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    want.hItem = c.nodes[k];
    // A negative image number in the model means no image.
    want.iImage = node.image >= 0 ? node.image : I_IMAGENONE;
    want.iSelectedImage = node.selected_image >= 0 ? node.selected_image : I_IMAGENONE;
    want.lParam = node.data;
    if (now.iImage != want.iImage || now.iSelectedImage != want.iSelectedImage || now.lParam != want.lParam)
      SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&want));
    // An item without children cannot be expanded, so its flag in the model is not compared with
    // the window.
    if (HasChildren(tree, c.nodes[k]) && node.expanded != ((now.state & TVIS_EXPANDED) != 0))
      SendMessageA(tree, TVM_EXPAND, node.expanded ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(c.nodes[k]));
  }
}

// The node whose icon lies under the point of the mouse's release, -1 for none. A click on
// an icon selects its node first (the tree itself would only after the release is
// reported), so that the selection the runtime reads is the node clicked.
int IconHit(const FormControl& c) {
  const DWORD at = GetMessagePos();
  TVHITTESTINFO hit{};
  // The position packs two signed 16-bit screen coordinates. The casts keep the sign on a monitor
  // left of or above the primary one: 0xFFF6 is -10, not 65526.
  hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  ScreenToClient(c.hwnd, &hit.pt);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A release on the label, the expand button or empty space does not count as an icon hit.
  if (!item || !(hit.flags & TVHT_ONITEMICON)) return -1;
  if (reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0)) != item)
    SendMessageA(c.hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return NodeIndex(c, item);
}

// The nodes and selection of the model's state, into a tree view's window.
void ShowTreeState(const forms::ControlState& s, FormControl& c) {
  // Refilling makes new items and loses what the user opened and closed, so it happens only when
  // texts or parents differ. The window's nodes are turned into the model's form first, to compare
  // like with like.
  if (!SameNodes(ToModelNodes(ShownNodes(c)), s.nodes)) FillTree(c, ToViewNodes(s.nodes));
  // This has to follow the refill, since it works on the new handles in c.nodes.
  if (s.feature_images) ShowFeatureNodes(c, s.nodes);
  if (SelectedNode(c) != s.selected_node) {
    // An index outside the list, -1 included, selects the null item, which clears the selection.
    const bool valid = s.selected_node >= 0 && static_cast<size_t>(s.selected_node) < c.nodes.size();
    SendMessageA(c.hwnd, TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(valid ? c.nodes[static_cast<size_t>(s.selected_node)] : nullptr));
  }
}

}  // namespace

// The window is asked for each item's text and ancestors. The depth is the number of steps up to
// the root, so a child of a child has depth 2.
std::vector<forms::TreeNodeData> ShownNodes(const FormControl& c) {
  std::vector<forms::TreeNodeData> nodes;
  for (HTREEITEM item : c.nodes) {
    int depth = 0;
    for (HTREEITEM p = item; (p = reinterpret_cast<HTREEITEM>(
                                  SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p))));)
      ++depth;
    forms::TreeNodeData node;
    node.text = TreeItemText(c, item);
    node.depth = depth;
    nodes.push_back(node);
  }
  return nodes;
}

int SelectedNode(const FormControl& c) {
  return NodeIndex(c, reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

// A tree view's nodes and selection, into the model's state. Nodes the runtime built keep
// what only the model holds (images, data); the user may have opened or closed them.
static void StoreTree(FormSite& site, FormControl& c) {
  // The family shares this store hook; its other classes write their position in CommonScroll
  // instead.
  if (c.kind != ControlClass::TreeView) return;
  forms::ControlState& s = site.model.components[c.index].state;
  std::vector<forms::TreeNode> shown = ToModelNodes(ShownNodes(c));
  // Replacing an unchanged list would wipe the images and data that the window's copy lacks.
  if (!SameNodes(shown, s.nodes)) s.nodes = std::move(shown);
  if (s.feature_images)
    for (size_t k = 0; k < c.nodes.size() && k < s.nodes.size(); ++k)
      if (HasChildren(c.hwnd, c.nodes[k]))
        s.nodes[k].expanded =
            (SendMessageA(c.hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(c.nodes[k]), TVIS_EXPANDED) &
             TVIS_EXPANDED) != 0;
  s.selected_node = SelectedNode(c);
}

// Ranges go in before positions, because these controls clamp a position to the range they hold at
// that moment. With an old range of 0 to 10, a position of 50 sent first would end up as 10.
static void UpdateCommon(FormSite& site, FormControl& c) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  HWND w = c.hwnd;
  switch (c.kind) {
    case ControlClass::TrackBar:
      // FALSE holds back the redraw while the settings change; TBM_SETPOS below passes TRUE and
      // repaints.
      SendMessageA(w, TBM_SETRANGEMIN, FALSE, p.Int(i, "Min"));
      SendMessageA(w, TBM_SETRANGEMAX, FALSE, p.Int(i, "Max", 10));
      // At least 1, so a stored 0 or negative frequency is not passed on.
      SendMessageA(w, TBM_SETTICFREQ, std::max(1, p.Int(i, "Frequency", 1)), 0);
      SendMessageA(w, TBM_SETLINESIZE, 0, p.Int(i, "LineSize", 1));
      SendMessageA(w, TBM_SETPAGESIZE, 0, p.Int(i, "PageSize", 2));
      if (p.Int(i, "SelEnd") > p.Int(i, "SelStart"))
        SendMessageA(w, TBM_SETSEL, FALSE, MAKELPARAM(p.Int(i, "SelStart"), p.Int(i, "SelEnd")));
      SendMessageA(w, TBM_SETPOS, TRUE, p.Int(i, "Position"));
      break;
    case ControlClass::ProgressBar:
      SendMessageA(w, PBM_SETRANGE32, p.Int(i, "Min"), p.Int(i, "Max", 100));
      SendMessageA(w, PBM_SETSTEP, p.Int(i, "Step", 10), 0);
      SendMessageA(w, PBM_SETPOS, p.Int(i, "Position"), 0);
      break;
    case ControlClass::UpDown: {
      // The buddy is attached before the position is set, so that the position's text reaches it.
      // One already attached is left alone.
      if (FormControl* buddy = site.Linked(i, "Associate"))
        if (reinterpret_cast<HWND>(SendMessageA(w, UDM_GETBUDDY, 0, 0)) != buddy->hwnd)
          SendMessageA(w, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->hwnd), 0);
      SendMessageA(w, UDM_SETRANGE32, p.Int(i, "Min"), p.Int(i, "Max", 100));
      // A single entry starting at 0 seconds gives the same step however long the arrow is held,
      // and never less than 1.
      UDACCEL accel = {0, static_cast<UINT>(std::max(1, p.Int(i, "Increment", 1)))};
      SendMessageA(w, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
      SendMessageA(w, UDM_SETPOS32, 0, p.Int(i, "Position"));
      break;
    }
    case ControlClass::Animate: {
      // A file, or one of the shell's common animations (resources of shell32.dll where
      // the system has them).
      const std::string file = p.Text(i, "FileName");
      static const std::pair<const char*, int> common[] = {
          {"aviFindFolder", 150}, {"aviFindFile", 151},    {"aviFindComputer", 152}, {"aviCopyFiles", 160},
          {"aviCopyFile", 161},   {"aviRecycleFile", 162}, {"aviEmptyRecycle", 163}, {"aviDeleteFile", 164}};
      // Stays 0 when CommonAVI names none of the table's entries, and then no resource is opened.
      int resource = 0;
      for (const auto& [name, id] : common)
        if (p.Text(i, "CommonAVI") == name) resource = id;
      // Opened and started again only when what to show or whether to play changed.
      const std::string source = file + "|" + std::to_string(resource) + "|" + p.Text(i, "Active");
      if (source == c.animation) break;
      // Remembered before opening, so an animation that cannot be opened is not tried again at
      // each update.
      c.animation = source;
      LRESULT opened = 0;
      // A file name takes precedence over a common animation.
      if (!file.empty())
        opened = SendMessageA(w, ACM_OPENA, 0, reinterpret_cast<LPARAM>(file.c_str()));
      else if (resource)
        opened = SendMessageA(w, ACM_OPENA, reinterpret_cast<WPARAM>(GetModuleHandleA("shell32.dll")),
                              reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resource)));
      // Repetitions 0 plays without end, sent as -1. Frames are counted from 1 in the properties
      // and from 0 in the message: StartFrame 1 and StopFrame 10 play 0 to 9, while StopFrame 0
      // sends 0xFFFF, which stands for the last frame.
      if (opened && p.Bool(i, "Active"))
        SendMessageA(w, ACM_PLAY, static_cast<WPARAM>(p.Int(i, "Repetitions") == 0 ? -1 : p.Int(i, "Repetitions")),
                     MAKELPARAM(std::max(0, p.Int(i, "StartFrame", 1) - 1),
                                p.Int(i, "StopFrame") == 0 ? 0xFFFF : p.Int(i, "StopFrame") - 1));
      break;
    }
    case ControlClass::TreeView:
      SendMessageA(w, TVM_SETINDENT, static_cast<WPARAM>(p.Scale(p.Int(i, "Indent", 19))), 0);
      ShowTreeState(site.model.components[i].state, c);
      break;
    default:
      break;
  }
}

LRESULT TreeNotify(FormSite& site, FormControl& c, NMHDR* n) {
  if (c.kind != ControlClass::TreeView && c.kind != ControlClass::ShellTree) return 0;
  // Both forms are accepted, since the parent's answer to WM_NOTIFYFORMAT decides which one a tree
  // view sends.
  if (n->code == TVN_SELCHANGEDA || n->code == TVN_SELCHANGEDW) {
    site.Change(c.index);
  } else if (n->code == NM_CLICK || n->code == NM_RCLICK) {
    // A tree view says which node's icon the release was on (a component tree's choice).
    if (c.kind == ControlClass::TreeView && !site.updating) site.model.components[c.index].state.icon_node = IconHit(c);
    // Raised after icon_node is written, so a handler already finds the clicked icon in the model.
    site.MouseUp(c.index, n->code == NM_CLICK ? FormMouseButton::Left : FormMouseButton::Right);
  }
  return 0;
}

static void CommonScroll(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::TrackBar) {
    const std::string pos = std::to_string(SendMessageA(c.hwnd, TBM_GETPOS, 0, 0));
    // Scroll messages also come when the thumb has not moved, as at the end of a drag. Without
    // this test each of them would raise Change.
    if (pos == site.props.Text(c.index, "Position")) return;
    site.Store(c.index, "Position", pos);
    site.Change(c.index);
  } else if (c.kind == ControlClass::UpDown) {
    // Stored before Click, so the handler reads the new position.
    site.Store(c.index, "Position", std::to_string(SendMessageA(c.hwnd, UDM_GETPOS32, 0, 0)));
    site.Click(c.index);
  }
}

// Hooks not named here stay null; the family has no command, draw or paint hook.
const ControlAdapter kCommonControls = {
    .style = CommonStyle,
    .create = LoadTreeNodes,
    .update = UpdateCommon,
    .store = StoreTree,
    .notify = TreeNotify,
    .scroll = CommonScroll};

}  // namespace setup
