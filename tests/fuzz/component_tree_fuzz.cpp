// Component trees from arbitrary component names (one per line; a first byte of '+' marks
// it selected): every node comes after its parent, every shown component has exactly the
// node whose path is its name, and feature-state choices on any node keep the table and
// the images in step. The share root of each line is a prefix of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.hpp"
#include "dialogs/component_content.hpp"

using namespace setup;
using namespace setup::dialogs;

namespace {

std::string PathOf(const ControlState& tree, int node) {
  std::string path;
  bool first = true;
  for (; node >= 0; node = tree.nodes[static_cast<size_t>(node)].parent) {
    path = first ? tree.nodes[static_cast<size_t>(node)].text : tree.nodes[static_cast<size_t>(node)].text + "\\" + path;
    first = false;
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ComponentTable table;
  table.Reset();
  for (const std::string& line : SplitLines(text)) {
    const bool selected = !line.empty() && line[0] == '+';
    table.Append({selected ? line.substr(1) : line, selected ? "TRUE" : "FALSE", ""});
    const std::string root = ShareRoot(line);
    if (!root.empty() && (root.size() > line.size() + 1 || line.compare(0, root.size() - 1, root, 0, root.size() - 1) != 0))
      std::abort();
  }
  ControlState tree;
  BuildComponentTree(tree, table);
  for (size_t k = 0; k < tree.nodes.size(); ++k) {
    const TreeNode& n = tree.nodes[k];
    if (n.parent >= static_cast<int>(k)) std::abort();
    if (n.data > 0) {
      const Component& c = table.Items()[static_cast<size_t>(n.data - 1)];
      if (!SameTextIgnoringCase(PathOf(tree, static_cast<int>(k)), c.name)) std::abort();
      if (n.image != (c.selected == "TRUE" ? 1 : 0)) std::abort();
    }
  }
  // Each choice on each node leaves the images telling the table's states.
  for (size_t k = 0; k < tree.nodes.size() && k < 64; ++k) {
    ApplyFeatureMenuChoice(tree, table, static_cast<int>(k), static_cast<int>((k * 7 + size) % 6));
    for (const TreeNode& n : tree.nodes)
      if (n.data > 0 && n.image != (table.Items()[static_cast<size_t>(n.data - 1)].selected == "TRUE" ? 1 : 0))
        std::abort();
  }
  (void)FormatSize(static_cast<int64_t>(size) * -977);
  return 0;
}
