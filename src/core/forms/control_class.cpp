// The class records, in ControlClass order, and the lookups over them.
#include "forms/control_class.hpp"

#include <iterator>

#include "base/text.hpp"

namespace setup::forms {

namespace {

using C = ControlClass;

// Indexed by ControlClass. Columns: windowed, list-like, combo-like, folder-like, container.
constexpr ControlClassRecord kRecords[] = {
    {C::PoolForm, "TPoolTemplate", C::PoolForm, true, false, false, false, true},
    {C::Label, "TLabel", C::Label, false, false, false, false, false},
    {C::Edit, "TEdit", C::Edit, true, false, false, false, false},
    {C::Memo, "TMemo", C::Memo, true, false, false, false, false},
    {C::Button, "TButton", C::Button, true, false, false, false, false},
    {C::CheckBox, "TRzCheckBox", C::CheckBox, true, false, false, false, false},
    {C::RadioButton, "TRzRadioButton", C::RadioButton, true, false, false, false, false},
    {C::ListBox, "TListBox", C::ListBox, true, true, false, false, false},
    {C::ComboBox, "TComboBox", C::ComboBox, true, false, true, false, false},
    {C::GroupBox, "TGroupBox", C::GroupBox, true, false, false, false, true},
    {C::Panel, "TPanel", C::Panel, true, false, false, false, true},
    {C::BitBtn, "TBitBtn", C::Button, true, false, false, false, false},
    {C::SpeedButton, "TSpeedButton", C::SpeedButton, false, false, false, false, false},
    {C::MaskEdit, "TMaskEdit", C::MaskEdit, true, false, false, false, false},
    {C::Image, "TImage", C::Image, false, false, false, false, false},
    {C::Shape, "TShape", C::Shape, false, false, false, false, false},
    {C::Bevel, "TBevel", C::Bevel, false, false, false, false, false},
    {C::StaticText, "TStaticText", C::StaticText, true, false, false, false, false},
    {C::RichEdit, "TRichEdit", C::RichEdit, true, false, false, false, false},
    {C::TrackBar, "TTrackBar", C::TrackBar, true, false, false, false, false},
    {C::ProgressBar, "TProgressBar", C::ProgressBar, true, false, false, false, false},
    {C::UpDown, "TUpDown", C::UpDown, true, false, false, false, false},
    {C::Animate, "TAnimate", C::Animate, true, false, false, false, false},
    {C::CheckListBox, "TCheckListBox", C::CheckListBox, true, true, false, false, false},
    {C::TreeView, "TTreeView", C::TreeView, true, false, false, false, false},
    {C::Html, "ThtmlLite", C::Html, true, false, false, false, false},
    {C::FileList, "TFileListBox", C::FileList, true, true, false, true, false},
    {C::DirList, "TDirectoryListBox", C::DirList, true, true, false, true, false},
    {C::DriveCombo, "TDriveComboBox", C::DriveCombo, true, false, true, true, false},
    {C::FilterCombo, "TFilterComboBox", C::FilterCombo, true, false, true, false, false},
    {C::ShellTree, "TPTShellTree", C::ShellTree, true, false, false, true, false},
    {C::ShellList, "TPTShellList", C::ShellList, true, false, false, true, false},
    {C::ShellCombo, "TPTShellCombo", C::ShellCombo, true, false, true, true, false},
    {C::Flash, "TFlashFrame", C::Flash, true, false, false, false, false},
    {C::Unknown, "", C::Unknown, false, false, false, false, false},
};
static_assert(std::size(kRecords) == static_cast<size_t>(C::Unknown) + 1);

constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kRecords); ++i)
    if (static_cast<size_t>(kRecords[i].id) != i) return false;
  return true;
}
static_assert(InOrder(), "the records stand in ControlClass order");

}  // namespace

const ControlClassRecord& RecordOf(ControlClass c) {
  const auto i = static_cast<size_t>(c);
  return kRecords[i < std::size(kRecords) ? i : static_cast<size_t>(C::Unknown)];
}

ControlClass ResolveControlClass(std::string_view name) {
  for (const ControlClassRecord& r : kRecords)
    if (r.id != C::Unknown && SameTextIgnoringCase(r.name, name)) return r.id;
  return C::Unknown;
}

std::span<const ControlClassRecord> RegisteredControlClasses() {
  return std::span(kRecords).subspan(1, static_cast<size_t>(C::Unknown) - 1);
}

bool IsA(ControlClass c, ControlClass base) {
  for (;;) {
    if (c == base) return true;
    const ControlClass up = RecordOf(c).base;
    if (up == c) return false;
    c = up;
  }
}

}  // namespace setup::forms
