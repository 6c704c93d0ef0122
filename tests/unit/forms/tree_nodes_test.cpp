#include "forms/tree_nodes.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "forms/form_model.hpp"

namespace setup::forms {
namespace {

std::string Le32(int32_t n) {
  const auto u = static_cast<uint32_t>(n);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}
// One node record as a form stores it: size, four indexes, data, child count, text.
std::string Node(const std::string& text, int children, int image = -1) {
  return Le32(static_cast<int32_t>(25 + text.size())) + Le32(image) + Le32(image) + Le32(-1) + Le32(-1) + Le32(0) +
         Le32(children) + std::string(1, static_cast<char>(text.size())) + text;
}

TEST(TreeNodes, ReadsNodesDepthFirst) {
  const std::string data = Le32(2) + Node("Program", 2, 3) + Node("Core files", 0) + Node("Help", 1) +
                           Node("Samples", 0) + Node("Tools", 0);
  std::string error;
  const auto nodes = ParseTreeNodes(data, error);
  ASSERT_TRUE(nodes) << error;
  const std::pair<const char*, int> expected[] = {
      {"Program", 0}, {"Core files", 1}, {"Help", 1}, {"Samples", 2}, {"Tools", 0}};
  ASSERT_EQ(nodes->size(), std::size(expected));
  for (size_t i = 0; i < nodes->size(); ++i) {
    EXPECT_EQ((*nodes)[i].text, expected[i].first);
    EXPECT_EQ((*nodes)[i].depth, expected[i].second);
  }
  EXPECT_EQ((*nodes)[0].image_index, 3);
  EXPECT_TRUE(ParseTreeNodes(Le32(0), error)->empty());
}

TEST(TreeNodes, DamagedDataFailsWithAReason) {
  std::string deep = Le32(1);
  for (int i = 0; i < kMaxFormNesting + 1; ++i) deep += Node("n", i < kMaxFormNesting ? 1 : 0);
  std::string wrong_size = Node("abc", 0);
  wrong_size[0] = 30;  // the record claims two bytes more than its text holds
  const struct {
    const char* what;
    std::string data;
    const char* message;
  } cases[] = {
      {"no count", "", "count"},
      {"count beyond the data", Le32(1000), "count"},
      {"negative count", Le32(-1), "count"},
      {"record cut short", Le32(1) + Node("abcdefghij", 0).substr(0, 32), "cut short"},
      {"size not matching the text", Le32(1) + wrong_size + "xx", "does not match"},
      {"children beyond the data", Le32(1) + Node("a", 5), "do not fit"},
      {"bytes after the last node", Le32(1) + Node("a", 0) + "z", "after the last node"},
      {"nesting too deep", deep, "deeper"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseTreeNodes(c.data, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace setup::forms
