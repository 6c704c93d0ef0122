#include "forms/tree_nodes.hpp"

#include <cstdint>

#include "forms/form_model.hpp"

namespace setup::forms {

namespace {

constexpr size_t kFixedRecord = 24;  // six 32-bit integers before the text

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  bool Int32(int32_t& value) {
    if (data_.size() - pos_ < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(data_[pos_ + static_cast<size_t>(i)]);
    value = static_cast<int32_t>(v);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (data_.size() - pos_ < n) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  size_t Left() const { return data_.size() - pos_; }
  size_t Pos() const { return pos_; }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

bool ReadNode(Reader& in, int depth, std::vector<TreeNodeData>& nodes, std::string& error) {
  if (depth >= kMaxFormNesting) {
    error = "tree nodes nest deeper than " + std::to_string(kMaxFormNesting) + " levels";
    return false;
  }
  const size_t at = in.Pos();
  int32_t size = 0;
  std::string_view record;
  if (!in.Int32(size) || size < static_cast<int32_t>(kFixedRecord + 1) || !in.Bytes(static_cast<size_t>(size), record)) {
    error = "tree nodes, offset " + std::to_string(at) + ": a node record is cut short";
    return false;
  }
  Reader fields(record);
  int32_t image = 0, selected = 0, state = 0, overlay = 0, data = 0, count = 0;
  fields.Int32(image);
  fields.Int32(selected);
  fields.Int32(state);
  fields.Int32(overlay);
  fields.Int32(data);
  fields.Int32(count);
  const size_t length = static_cast<uint8_t>(record[kFixedRecord]);
  if (record.size() != kFixedRecord + 1 + length) {
    error = "tree nodes, offset " + std::to_string(at) + ": the record size " + std::to_string(size) +
            " does not match a text of " + std::to_string(length) + " bytes";
    return false;
  }
  // Every child takes at least a size and a record: a count beyond that is damage.
  if (count < 0 || static_cast<size_t>(count) > in.Left() / (4 + kFixedRecord + 1)) {
    error = "tree nodes, offset " + std::to_string(at) + ": " + std::to_string(count) + " children do not fit";
    return false;
  }
  nodes.push_back({std::string(record.substr(kFixedRecord + 1, length)), depth, image, selected, state});
  for (int32_t i = 0; i < count; ++i)
    if (!ReadNode(in, depth + 1, nodes, error)) return false;
  return true;
}

}  // namespace

std::optional<std::vector<TreeNodeData>> ParseTreeNodes(std::string_view data, std::string& error) {
  Reader in(data);
  int32_t count = 0;
  if (!in.Int32(count) || count < 0 || static_cast<size_t>(count) > in.Left() / (4 + kFixedRecord + 1)) {
    error = "tree nodes: the node count is missing or larger than the data";
    return std::nullopt;
  }
  std::vector<TreeNodeData> nodes;
  for (int32_t i = 0; i < count; ++i)
    if (!ReadNode(in, 0, nodes, error)) return std::nullopt;
  if (in.Left() != 0) {
    error = "tree nodes: " + std::to_string(in.Left()) + " bytes after the last node";
    return std::nullopt;
  }
  return nodes;
}

}  // namespace setup::forms
