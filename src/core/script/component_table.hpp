// The product's components (features) and their selection, in definition order.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/setup_project.hpp"

namespace setup {

// The component that stands for the always-installed part of the product.
inline constexpr const char* kPredefinedComponent = "QELN-PREDEF-COMPONENT";

struct Component {
  std::string name;         // levels separated by "\"
  std::string selected;     // "TRUE" or "FALSE", read with IsTrueText
  std::string description;  // may hold "$NEWLINE$"
};

class ComponentTable {
 public:
  // Names compare ignoring letter case (a-z rule); the first match counts. -1 when absent.
  long FindIndex(std::string_view name) const;
  // An existing component gets the new description and keeps its selection; a new one is
  // appended with the flag's state.
  void Define(std::string_view name, std::string_view description, bool selected);
  // Nothing for an unknown name.
  void SetSelected(std::string_view name, bool selected);
  // The same for the component at a position (0-based); nothing for one out of range.
  void SetSelectedAt(size_t index, bool selected) {
    if (index < items_.size()) items_[index].selected = selected ? "TRUE" : "FALSE";
  }
  bool IsSelected(std::string_view name) const;
  std::string Description(std::string_view name) const;
  // Appends a record as it stands (maintenance data of an earlier run).
  void Append(Component component) { items_.push_back(std::move(component)); }
  void Clear() { items_.clear(); }
  // Empties the table and defines the predefined component, selected.
  void Reset();
  const std::vector<Component>& Items() const { return items_; }

 private:
  std::vector<Component> items_;
};

// The size in bytes the project gives a component: the first ComponentSizes pair whose name
// matches ignoring letter case, read as a 32-bit integer text and widened to 64 bits; 0 when
// there is no pair or its size is not an integer text.
int64_t ComponentSize(const SetupProject& project, std::string_view name);

}  // namespace setup
