// The common controls family: track bars, progress bars, up-downs (with their buddy),
// animations (a file or one of the shell's), tree views with their designed nodes;
// their window styles, settings and notifications.
#include "form_view/common_controls_win.hpp"

#include <algorithm>
#include <string>
#include <utility>


namespace setup {

using forms::ControlClass;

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
      s |= UDS_SETBUDDYINT | TabStop(p, i);
      if (p.Bool(i, "ArrowKeys")) s |= UDS_ARROWKEYS;
      if (p.Text(i, "Orientation") == "udHorizontal") s |= UDS_HORZ;
      if (p.Bool(i, "Wrap")) s |= UDS_WRAP;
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

static void LoadTreeNodes(FormSite& site, FormControl& c) {
  if (c.kind != ControlClass::TreeView) return;
  const forms::FormValue* data = site.model.components[c.index].Stored("Items.Data");
  if (!data || data->type != forms::ValueType::Binary) return;
  const auto nodes = forms::ParseTreeNodes(data->text, c.data_error);
  if (nodes) FillTree(c, *nodes);
}

void FillTree(FormControl& c, const std::vector<forms::TreeNodeData>& nodes) {
  SendMessageA(c.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  c.nodes.clear();
  std::vector<HTREEITEM> parents;  // the last node at each depth
  for (const forms::TreeNodeData& node : nodes) {
    const size_t depth = std::min(static_cast<size_t>(std::max(node.depth, 0)), parents.size());
    parents.resize(depth);
    TVINSERTSTRUCTA insert{};
    insert.hParent = depth == 0 ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>(node.text.c_str());
    HTREEITEM item =
        reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    c.nodes.push_back(item);
    parents.push_back(item);
  }
}

std::string TreeItemText(const FormControl& c, HTREEITEM item) {
  char text[1024] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  if (!item || !SendMessageA(c.hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "";
  return text;
}

static void UpdateCommon(FormSite& site, FormControl& c) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  HWND w = c.hwnd;
  switch (c.kind) {
    case ControlClass::TrackBar:
      SendMessageA(w, TBM_SETRANGEMIN, FALSE, p.Int(i, "Min"));
      SendMessageA(w, TBM_SETRANGEMAX, FALSE, p.Int(i, "Max", 10));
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
      if (FormControl* buddy = site.Linked(i, "Associate"))
        if (reinterpret_cast<HWND>(SendMessageA(w, UDM_GETBUDDY, 0, 0)) != buddy->hwnd)
          SendMessageA(w, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->hwnd), 0);
      SendMessageA(w, UDM_SETRANGE32, p.Int(i, "Min"), p.Int(i, "Max", 100));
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
      int resource = 0;
      for (const auto& [name, id] : common)
        if (p.Text(i, "CommonAVI") == name) resource = id;
      // Opened and started again only when what to show or whether to play changed.
      const std::string source = file + "|" + std::to_string(resource) + "|" + p.Text(i, "Active");
      if (source == c.animation) break;
      c.animation = source;
      LRESULT opened = 0;
      if (!file.empty())
        opened = SendMessageA(w, ACM_OPENA, 0, reinterpret_cast<LPARAM>(file.c_str()));
      else if (resource)
        opened = SendMessageA(w, ACM_OPENA, reinterpret_cast<WPARAM>(GetModuleHandleA("shell32.dll")),
                              reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resource)));
      if (opened && p.Bool(i, "Active"))
        SendMessageA(w, ACM_PLAY, static_cast<WPARAM>(p.Int(i, "Repetitions") == 0 ? -1 : p.Int(i, "Repetitions")),
                     MAKELPARAM(std::max(0, p.Int(i, "StartFrame", 1) - 1),
                                p.Int(i, "StopFrame") == 0 ? 0xFFFF : p.Int(i, "StopFrame") - 1));
      break;
    }
    case ControlClass::TreeView:
      SendMessageA(w, TVM_SETINDENT, static_cast<WPARAM>(p.Scale(p.Int(i, "Indent", 19))), 0);
      break;
    default:
      break;
  }
}

LRESULT TreeNotify(FormSite& site, FormControl& c, NMHDR* n) {
  if (c.kind != ControlClass::TreeView && c.kind != ControlClass::ShellTree) return 0;
  if (n->code == TVN_SELCHANGEDA || n->code == TVN_SELCHANGEDW) {
    site.Change(c.index);
  } else if (n->code == NM_CLICK || n->code == NM_RCLICK) {
    site.MouseUp(c.index, n->code == NM_CLICK ? FormMouseButton::Left : FormMouseButton::Right);
  }
  return 0;
}

static void CommonScroll(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::TrackBar) {
    const std::string pos = std::to_string(SendMessageA(c.hwnd, TBM_GETPOS, 0, 0));
    if (pos == site.props.Text(c.index, "Position")) return;
    site.Store(c.index, "Position", pos);
    site.Change(c.index);
  } else if (c.kind == ControlClass::UpDown) {
    site.Store(c.index, "Position", std::to_string(SendMessageA(c.hwnd, UDM_GETPOS32, 0, 0)));
    site.Click(c.index);
  }
}

const ControlAdapter kCommonControls = {
    .style = CommonStyle, .create = LoadTreeNodes, .update = UpdateCommon, .notify = TreeNotify, .scroll = CommonScroll};

}  // namespace setup
