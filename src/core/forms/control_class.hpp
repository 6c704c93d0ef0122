// The control classes a dialog form may hold: the pool form and the 33 registered control
// classes, one record each with its stored name, its base among these classes and what kind
// of control it is. A form's class names are resolved here once, when the form is read;
// everything after that speaks of the ControlClass.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace setup::forms {

// In registration order, the pool form first; Unknown stands for a name that is none of them.
enum class ControlClass : uint8_t {
  PoolForm,
  Label, Edit, Memo, Button, CheckBox, RadioButton, ListBox, ComboBox, GroupBox, Panel, BitBtn,
  SpeedButton, MaskEdit, Image, Shape, Bevel, StaticText, RichEdit, TrackBar, ProgressBar, UpDown,
  Animate, CheckListBox, TreeView, Html, FileList, DirList, DriveCombo, FilterCombo, ShellTree,
  ShellList, ShellCombo, Flash,
  Unknown,
};

struct ControlClassRecord {
  ControlClass id;
  const char* name;           // as a form stores it ("TBitBtn")
  ControlClass base;          // the registered class it descends from; itself when none
  bool windowed;              // a window of its own (takes the focus and a tab place); else
                              // drawn by its parent as a graphic control
  bool list_like;             // shows its items as a list box does
  bool combo_like;            // shows its items in a drop-down list as a combo box does
  bool folder_like;           // shows a folder, a drive or the shell's items
  bool container;             // holds child controls of its own (panels, group boxes)
};

// The record of a class; Unknown has one too (name "", nothing set).
const ControlClassRecord& RecordOf(ControlClass c);
// The class of a stored name, ignoring case; Unknown when the name is none of them.
ControlClass ResolveControlClass(std::string_view name);
// The registered control classes (the pool form and Unknown aside), in registration order.
std::span<const ControlClassRecord> RegisteredControlClasses();

// `c` is `base` or descends from it (a TBitBtn is a TButton).
bool IsA(ControlClass c, ControlClass base);
// A registered class that its parent draws: it takes no focus and lies beneath the windowed
// controls. (Unknown is neither windowed nor graphic.)
inline bool IsGraphic(ControlClass c) { return c != ControlClass::Unknown && !RecordOf(c).windowed; }

}  // namespace setup::forms
