// The tree-node reader on arbitrary bytes: it either fails with a reason or returns nodes
// whose depths start at 0 and grow by at most one from one node to the next.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/tree_nodes.hpp"

using namespace setup::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto nodes = ParseTreeNodes(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!nodes) {
    if (error.empty()) std::abort();
    return 0;
  }
  int previous = -1;
  for (const TreeNodeData& node : *nodes) {
    if (node.depth < 0 || node.depth > previous + 1) std::abort();
    previous = node.depth;
  }
  return 0;
}
