// The nodes a form stores for a tree view ("Items.Data"): a 32-bit count of top-level nodes,
// then each node depth-first as a 32-bit record size followed by the record: image index,
// selected index, state index, overlay index, a data pointer and the number of child
// nodes (six 32-bit little-endian integers), then the text as a short string (a length
// byte, then the bytes). The record size is 25 plus the text's length; the node's children
// follow its record.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup::forms {

struct TreeNodeData {
  std::string text;
  int depth = 0;          // 0 for a top-level node
  int image_index = -1;
  int selected_index = -1;
  int state_index = -1;
};

// The nodes in depth-first order. Fails (nullopt, `error` set) on data cut short, a record
// size that does not match its text, more nodes than the data can hold, or nesting deeper
// than kMaxFormNesting.
std::optional<std::vector<TreeNodeData>> ParseTreeNodes(std::string_view data, std::string& error);

}  // namespace setup::forms
