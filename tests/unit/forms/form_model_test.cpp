#include "forms/form_model.hpp"

#include <gtest/gtest.h>

#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"

namespace setup::forms {
namespace {

TEST(FormModel, AddComponentKeepsDepthFirstCreationOrder) {
  FormModel m = ParseFormText(
      "object F: TPoolTemplate\n"
      "  object A: TPanel\n"
      "    object B: TLabel\n"
      "    end\n"
      "  end\n"
      "  inline Frame: TFlashFrame\n"
      "    object C: TButton\n"
      "    end\n"
      "  end\n"
      "end\n");
  // A new child of A goes after A's last descendant; everything after it moves up by one and
  // keeps its parent and owner.
  EXPECT_EQ(m.AddComponent(1, "TEdit", "D"), 3u);
  EXPECT_EQ(m.AddComponent(4, "TEdit", "E"), 6u);
  const char* names[] = {"F", "A", "B", "D", "Frame", "C", "E"};
  const int parents[] = {-1, 0, 1, 1, 0, 4, 4};
  const int owners[] = {-1, 0, 0, 0, 0, 4, 4};
  ASSERT_EQ(m.components.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(m.components[i].name, names[i]);
    EXPECT_EQ(m.components[i].parent, parents[i]) << names[i];
    EXPECT_EQ(m.components[i].owner, owners[i]) << names[i];
  }
  EXPECT_EQ(m.Children(1), (std::vector<size_t>{2, 3}));
  // The model writes and reads back in the same order.
  EXPECT_EQ(ReadFormFile(WriteFormFile(m)), m);
  EXPECT_THROW(m.AddComponent(-1, "TPoolTemplate", "Second"), Error);
  EXPECT_THROW(m.AddComponent(99, "TLabel", "X"), RangeError);
}

TEST(FormModel, StoredPropertiesIgnoreCaseAndTheLastOneCounts) {
  FormModel m = ParseFormText("object F: TPoolTemplate\n  Tag = 1\n  tag = 2\nend\n");
  EXPECT_EQ(m.GetPropertyText(0, "TAG").text, "2");
  m.SetStored(0, "TAG", IntValue(3));
  EXPECT_EQ(m.Root().properties.size(), 2u);
  EXPECT_EQ(m.GetPropertyText(0, "Tag").text, "3");
  m.RemoveStored(0, "Tag");
  EXPECT_TRUE(m.Root().properties.empty());
  EXPECT_EQ(m.GetPropertyText(0, "Tag").text, "0");
}

TEST(FormModel, ComponentsOutOfDepthFirstOrderAreNotWritten) {
  const FormModel good =
      ParseFormText("object F: TPoolTemplate\n  object A: TPanel\n  end\n  object B: TLabel\n  end\nend\n");
  FormModel m = good;
  m.AddComponent(0, "TLabel", "C");
  m.components[3].parent = 1;  // C inside A, but after B: not depth-first
  EXPECT_THROW(WriteFormFile(m), std::invalid_argument);
  m = good;
  m.components[1].parent = 2;  // A inside B, which comes after it
  EXPECT_THROW(WriteFormFile(m), std::invalid_argument);
  EXPECT_NO_THROW(WriteFormFile(good));
}

}  // namespace
}  // namespace setup::forms
