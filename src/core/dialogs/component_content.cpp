#include "dialogs/component_content.hpp"

#include <functional>
#include <optional>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "dialogs/component_props.hpp"
#include "script/script_run.hpp"
#include "support/message_table.hpp"

namespace setup::dialogs {

// An entry's place is its FeatureMenuItem value, so hidden entries and the separator still hold
// their positions.
const FeatureMenuEntry kFeatureMenu[6] = {
    {"Will be &installed on local hard drive", kImageInstallOnly, true},
    {"&Entire feature will be installed on local hard drive", kImageInstallAll, true},
    {"", -1, true},
    {"Entire feature will be &unavailable", kImageUnavailable, true},
    {"Do Not Install Component &Only", kImageUnavailable, false},
    {"Do &Not Install Component or Sub Components", kImageNoneBelow, false},
};

namespace {

// Starts with one level, so the result is never empty: "Tools\Editor" gives two levels, "" gives
// one empty level.
std::vector<std::string> SplitLevels(const std::string& name) {
  std::vector<std::string> levels(1);
  for (char ch : name) {
    if (ch == '\\') {
      levels.emplace_back();
    } else {
      levels.back() += ch;
    }
  }
  return levels;
}

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that positions further left stay valid: 1234567 becomes 1234,567 and
  // then 1,234,567.
  for (size_t k = digits.size(); k > 3; k -= 3) digits.insert(k - 3, ",");
  return digits;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // The search resumes behind the inserted text, so a replacement is not itself searched. `what`
  // must not be empty, or the search would match at every position.
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

std::string FormatSize(int64_t bytes) {
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  uint64_t value = magnitude;
  int unit = msg::Bytes;
  // Each unit starts at 1,024 of itself and the division drops the remainder: 1,073,741,823 bytes
  // show as 1,048,575 in kilobytes, one byte more as 1,024 in megabytes.
  if (magnitude >= 1073741824u) {
    value = magnitude / 1048576u;
    unit = msg::MegaBytes;
  } else if (magnitude >= 1048576u) {
    value = magnitude / 1024u;
    unit = msg::KiloBytes;
  }
  return (bytes < 0 ? "-" : "") + Grouped(value) + " " + Msg(unit);
}

std::string ShareRoot(const std::string& path) {
  if (path.size() < 3 || path[0] != '\\' || path[1] != '\\') return "";
  const size_t server_end = path.find('\\', 2);
  // Both the server and the share must be non-empty: "\\srv\data\app" gives "\\srv\data\", while
  // "\\srv" and "\\srv\" give "".
  if (server_end == std::string::npos || server_end == 2) return "";
  size_t share_end = path.find('\\', server_end + 1);
  if (share_end == std::string::npos) share_end = path.size();
  if (share_end == server_end + 1) return "";
  return path.substr(0, share_end) + "\\";
}

int64_t TargetFreeSpace(DiskSpace& disk, const std::string& target) {
  constexpr int64_t kUnknownShareSpace = 1048576;
  if (target.empty()) return -1;
  if (target.rfind("\\\\", 0) == 0) {
    const std::string root = ShareRoot(target);
    const int64_t free = root.empty() ? -1 : disk.FreeBytes(root);
    // The substitute figure also serves a network path without a share, for which the disk is not
    // asked.
    return free >= 0 ? free : kUnknownShareSpace;
  }
  const char letter = AsciiUpper(target[0]);
  if (letter < 'A' || letter > 'Z') return -1;
  return disk.FreeBytes(std::string(1, letter) + ":\\");
}

void BuildComponentTree(ControlState& tree, const ComponentTable& table) {
  // Children are held as indexes, not pointers, because the vector of nodes may move its elements
  // as it grows.
  struct Node {
    std::string text;
    TreeNode shown;
    std::vector<size_t> children;
  };
  std::vector<Node> nodes;
  std::vector<size_t> roots;
  const std::vector<Component>& items = table.Items();
  for (size_t position = 0; position < items.size(); ++position) {
    const Component& component = items[position];
    // Skipped, but its position still counts, so the positions stored below match the table.
    if (component.name == kPredefinedComponent) continue;
    std::optional<size_t> current;
    for (const std::string& level : SplitLevels(component.name)) {
      const std::vector<size_t> siblings = current ? nodes[*current].children : roots;
      std::optional<size_t> found;
      for (size_t s : siblings)
        if (SameTextIgnoringCase(nodes[s].text, level)) {
          found = s;
          break;
        }
      // A level without a component of its own still gets a node: "Tools\Editor" alone creates
      // "Tools" as a plain parent.
      if (!found) {
        found = nodes.size();
        Node added;
        added.text = level;
        added.shown.text = level;
        added.shown.expanded = true;
        nodes.push_back(std::move(added));
        if (current) {
          nodes[*current].children.push_back(*found);
        } else {
          roots.push_back(*found);
        }
      }
      current = found;
    }
    TreeNode& shown = nodes[*current].shown;
    shown.image = shown.selected_image = component.selected == "TRUE" ? kImageInstalled : kImageNotInstalled;
    // Stored one higher than the table index, since SetNodeState takes only values above 0 as a
    // component. If two names differ only in case, the later one takes over the node.
    shown.data = static_cast<long>(position + 1);
  }
  // Display order: each node after its parent, its children before its next sibling.
  tree.nodes.clear();
  // A std::function because the lambda calls itself. A parent is appended before its children, so
  // its index is always the smaller one.
  std::function<void(size_t, int)> add = [&](size_t n, int parent) {
    TreeNode shown = nodes[n].shown;
    shown.parent = parent;
    tree.nodes.push_back(shown);
    const int self = static_cast<int>(tree.nodes.size() - 1);
    for (size_t child : nodes[n].children) add(child, self);
  };
  for (size_t root : roots) add(root, -1);
  tree.selected_node = tree.nodes.empty() ? -1 : 0;
}

void SetNodeState(ControlState& tree, ComponentTable& table, int node, bool with_subnodes, bool install) {
  if (node < 0 || static_cast<size_t>(node) >= tree.nodes.size()) return;
  TreeNode& n = tree.nodes[static_cast<size_t>(node)];
  if (n.data > 0) {
    table.SetSelectedAt(static_cast<size_t>(n.data - 1), install);
    n.image = n.selected_image = install ? kImageInstalled : kImageNotInstalled;
  }
  if (!with_subnodes) return;
  // Looks for direct children and lets the recursion reach the deeper ones. Scanning forward is
  // enough, and the recursion ends, because children come after their parent.
  for (size_t k = static_cast<size_t>(node) + 1; k < tree.nodes.size(); ++k)
    if (tree.nodes[k].parent == node) SetNodeState(tree, table, static_cast<int>(k), true, install);
}

bool ApplyFeatureMenuChoice(ControlState& tree, ComponentTable& table, int node, int item) {
  switch (item) {
    case kMenuInstallOnly:
      SetNodeState(tree, table, node, false, true);
      return true;
    case kMenuInstallAll:
      SetNodeState(tree, table, node, true, true);
      return true;
    case kMenuEntireUnavailable:
    case kMenuDoNotInstallAll:
      SetNodeState(tree, table, node, true, false);
      return true;
    case kMenuDoNotInstallOnly:
      SetNodeState(tree, table, node, false, false);
      return true;
    // The separator and any value outside the menu change nothing, and false tells TreeMouseUp not
    // to redraw.
    default:
      return false;
  }
}

void ComponentCheckItems(const ComponentTable& table, std::vector<std::string>& items, std::vector<bool>& checked) {
  items.clear();
  checked.clear();
  for (const Component& c : table.Items()) {
    if (c.name == kPredefinedComponent || c.name.find('\\') != std::string::npos) continue;
    items.push_back(c.name);
    checked.push_back(c.selected == "TRUE");
  }
}

void ApplyComponentChecks(ComponentTable& table, const std::vector<std::string>& items, const std::vector<bool>& checked) {
  const std::vector<Component>& components = table.Items();
  for (size_t k = 0; k < items.size(); ++k) {
    // An item without a mark counts as not checked. Items are applied in order, so where two cover
    // the same component the later one decides.
    const bool install = k < checked.size() && checked[k];
    const std::string item = UpperAscii(items[k]);
    for (size_t c = 0; c < components.size(); ++c) {
      const std::string name = UpperAscii(components[c].name);
      // The item's own component and those below it; not a sibling that merely begins with
      // the same letters.
      if (name == item || name.rfind(item + "\\", 0) == 0) table.SetSelectedAt(c, install);
    }
  }
}

int64_t ComponentSizeOf(const SetupProject& project, const std::string& name) {
  const StringList& sizes = project.ComponentSizes;
  // Names and sizes alternate; a last name without a size is ignored.
  for (size_t i = 0; i + 1 < sizes.size(); i += 2)
    if (SameTextIgnoringCase(sizes[i], name)) return TextToInt(sizes[i + 1]);
  return 0;
}

void ComponentContent::PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t i) {
  pool_ = &pool;
  ScriptRun* run = pool.Run();
  if (i == 0 || !run) return;
  FormModel& form = dialog.form;
  FormComponent& c = form.components[i];
  if (TagOf(form, i) != 1) return;
  if (c.Is(ControlClass::TreeView)) {
    c.state.feature_images = true;
    BuildComponentTree(c.state, run->components);
  } else if (c.Is(ControlClass::CheckListBox)) {
    std::vector<std::string> items;
    std::vector<bool> checked;
    ComponentCheckItems(run->components, items, checked);
    std::string lines;
    for (const std::string& item : items) lines += item + "\r\n";
    (void)form.SetPropertyText(i, "Items", lines);
    c.state.item_checked = checked;
    c.state.item_index = -1;
  }
}

void ComponentContent::ComponentChecksToggled(DialogPool& pool, PoolDialog& dialog, size_t i) {
  ScriptRun* run = pool.Run();
  if (!run) return;
  const FormComponent& c = dialog.form.components[i];
  // The control's own lines serve as the names, so line k must belong to mark k.
  ApplyComponentChecks(run->components, SplitLines(Prop(dialog.form, i, "Items")), c.state.item_checked);
}

void ComponentContent::TreeMouseUp(PoolDialog& dialog, size_t i) {
  ScriptRun* run = pool_ ? pool_->Run() : nullptr;
  if (!run) return;
  ControlState& tree = dialog.form.components[i].state;
  const int node = tree.selected_node;
  // The menu opens only when the click hit the icon of the selected node and that node has a
  // component.
  if (node < 0 || static_cast<size_t>(node) >= tree.nodes.size() || tree.nodes[static_cast<size_t>(node)].data <= 0 ||
      tree.icon_node != node)
    return;
  const int choice = view_.PopupFeatureMenu(dialog.window);
  if (ApplyFeatureMenuChoice(tree, run->components, node, choice)) view_.Update(dialog.form, i);
}

void ComponentContent::RefreshComponentTexts(DialogPool& pool, PoolDialog& dialog) {
  ScriptRun* run = pool.Run();
  if (!run) return;
  const ComponentTable& table = run->components;
  const std::string& selected = dialog.selected_component;
  // Computed when a text needs them: a size that is no integer fails only there.
  std::optional<int64_t> required, free;
  auto space_required = [&] {
    if (!required) {
      int64_t sum = 0;
      for (const Component& c : table.Items())
        if (IsTrueText(c.selected)) sum += ComponentSizeOf(run->project, c.name);
      required = sum - run->installed_size_baseline;
    }
    return *required;
  };
  auto free_space = [&] {
    if (!free) free = TargetFreeSpace(disk_, pool.Variables().ResolveVariableText("$TARGETDIR$"));
    return *free;
  };
  FormModel& form = dialog.form;
  for (size_t i = 1; i < form.components.size(); ++i) {
    const FormComponent& c = form.components[i];
    if (c.owner != 0 || c.name == "cmpFormDesigner" || !c.Is(ControlClass::StaticText)) continue;
    std::string text;
    switch (TagOf(form, i)) {
      case 2:
        text = ReplaceAll(table.Description(selected), "$NEWLINE$", "\r\n");
        break;
      case 3:
        text = FormatSize(ComponentSizeOf(run->project, selected));
        break;
      case 4:
        text = FormatSize(space_required());
        break;
      case 5:
        text = FormatSize(free_space());
        break;
      case 6:
        text = FormatSize(free_space() - space_required());
        break;
      default:
        continue;
    }
    if (Prop(form, i, "Caption") == text) continue;
    (void)form.SetPropertyText(i, "Caption", text);
    pool.Update(dialog, i);
  }
}

}  // namespace setup::dialogs
