// The component lists of a dialog: the component table shown in a Tag 1 TTreeView (with the
// feature-state menu on a node's icon) or a Tag 1 TCheckListBox, the user's choices written
// back into the component states, and the component information texts (TStaticText Tags 2
// to 6: description, size, space required, free space, what is left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_pool.hpp"
#include "platform/disk_space.hpp"
#include "script/component_table.hpp"

namespace setup::dialogs {

// The images of the feature-state image list, and the items of the feature-state menu by
// their place in it.
enum FeatureImage : int {
  kImageNotInstalled = 0,
  kImageInstalled = 1,
  kImageUnavailable = 2,
  kImageNoneBelow = 3,
  kImageInstallOnly = 4,
  kImageInstallAll = 5,
};
enum FeatureMenuItem : int {
  kMenuInstallOnly = 0,        // "Will be &installed on local hard drive"
  kMenuInstallAll = 1,         // "&Entire feature will be installed on local hard drive"
  kMenuSeparator = 2,
  kMenuEntireUnavailable = 3,  // "Entire feature will be &unavailable"
  kMenuDoNotInstallOnly = 4,   // "Do Not Install Component &Only" (not shown)
  kMenuDoNotInstallAll = 5,    // "Do &Not Install Component or Sub Components" (not shown)
};
struct FeatureMenuEntry {
  const char* caption;  // "" for the separator
  int image;            // -1 for none
  bool visible;
};
extern const FeatureMenuEntry kFeatureMenu[6];

// A size as the dialogs show it: bytes below 1,048,576, KB below 1,073,741,824, MB above,
// the number in groups of three digits with the message table's unit text. The unit follows
// the size's magnitude, so a shortfall of two megabytes reads "-2,048 KB".
std::string FormatSize(int64_t bytes);

// The free space on the drive of a target folder: -1 for "", the share's free space for a
// network path ("\\server\share\..."; 1,048,576 when the system cannot tell), else the free
// space of the drive named by the first letter.
int64_t TargetFreeSpace(DiskSpace& disk, const std::string& target);

// The root of a network path ("\\server\share\"), "" when the path names no share.
std::string ShareRoot(const std::string& path);

// Replaces the tree's nodes by the component table (the predefined component left out):
// one level per backslash-separated part of a name, levels matched ignoring letter case,
// every node expanded, the first one selected.
void BuildComponentTree(ControlState& tree, const ComponentTable& table);

// Sets the component of a node (when it has one) to install or not, with its image; with
// sub-nodes, every node below it too.
void SetNodeState(ControlState& tree, ComponentTable& table, int node, bool with_subnodes, bool install);

// Carries out a feature-state menu choice (FeatureMenuItem) on a node; false for none.
bool ApplyFeatureMenuChoice(ControlState& tree, ComponentTable& table, int node, int item);

// The items of a component check list: the top-level components (no backslash in the name,
// the predefined one left out) and their check marks.
void ComponentCheckItems(const ComponentTable& table, std::vector<std::string>& items, std::vector<bool>& checked);

// The components follow the check list's marks, item by item in list order: an item's mark
// goes to the component of that name and to every component below it (named item + "\" +
// ...), compared ignoring letter case.
void ApplyComponentChecks(ComponentTable& table, const std::vector<std::string>& items, const std::vector<bool>& checked);

// The size of a component from the project's ComponentSizes pairs: the first pair whose name
// matches ignoring letter case; 0 when there is none. A size that is no integer raises a
// conversion error.
int64_t ComponentSizeOf(const SetupProject& project, const std::string& name);

class ComponentContent : public DialogContent {
 public:
  ComponentContent(DialogView& view, DiskSpace& disk) : view_(view), disk_(disk) {}
  void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) override;
  void RefreshComponentTexts(DialogPool& pool, PoolDialog& dialog) override;
  void ComponentChecksToggled(DialogPool& pool, PoolDialog& dialog, size_t component) override;
  void TreeMouseUp(PoolDialog& dialog, size_t component) override;

 private:
  DialogView& view_;
  DiskSpace& disk_;
  DialogPool* pool_ = nullptr;  // the runtime whose dialogs were prepared
};

}  // namespace setup::dialogs
