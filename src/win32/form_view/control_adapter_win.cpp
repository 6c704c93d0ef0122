// The ControlAdapter table by ControlClass, with each class's hooks from its family's file,
// and what the families share of the view (FormSite's events, linked controls, texts,
// stored pictures).
#include "form_view/control_adapter_win.hpp"

#include <array>

#include "form_view/buttons_win.hpp"
#include "form_view/common_controls_win.hpp"
#include "form_view/edits_win.hpp"
#include "form_view/folders_win.hpp"
#include "form_view/graphics_win.hpp"
#include "form_view/lists_win.hpp"
#include "form_view/picture_win.hpp"
#include "forms/picture_data.hpp"

namespace setup {

using forms::ControlClass;

namespace {

// Relies on Unknown being the last enumerator, so that every class has a slot in the table.
constexpr size_t kClassCount = static_cast<size_t>(ControlClass::Unknown) + 1;

// The adapters, one per group of classes with the same hooks, and the table by class of
// which one a class uses, 0 for none (bytes rather than pointers: the stub stays small).
const ControlAdapter* const kAdapters[] = {&kContainers, &kGraphics, &kButtons,       &kTexts,
                                           &kLists,      &kFolders,  &kCommonControls};
// The order must follow kAdapters, shifted by one to leave 0 for no hooks. TreeView maps to
// kCommonHooks, 7, and so to kAdapters[6], which is kCommonControls. A new family needs an entry
// at the same place in both.
enum AdapterNumber : uint8_t {
  kNoHooks,
  kContainerHooks,
  kGraphicHooks,
  kButtonHooks,
  kTextHooks,
  kListHooks,
  kFolderHooks,
  kCommonHooks,
};  // kAdapters[n - 1]

constexpr std::array<uint8_t, kClassCount> MakeAdapterNumbers() {
  // Starts as all zeros, so a class named in no set below has kNoHooks.
  std::array<uint8_t, kClassCount> table{};
  auto set = [&table](std::initializer_list<ControlClass> classes, AdapterNumber n) {
    for (ControlClass k : classes) table[static_cast<size_t>(k)] = n;
  };
  set({ControlClass::GroupBox, ControlClass::Panel, ControlClass::Flash}, kContainerHooks);
  set({ControlClass::Image, ControlClass::Shape, ControlClass::Bevel}, kGraphicHooks);
  set({ControlClass::Button, ControlClass::BitBtn, ControlClass::SpeedButton, ControlClass::CheckBox,
       ControlClass::RadioButton},
      kButtonHooks);
  set({ControlClass::Label, ControlClass::StaticText, ControlClass::Edit, ControlClass::MaskEdit, ControlClass::Memo,
       ControlClass::RichEdit},
      kTextHooks);
  set({ControlClass::ListBox, ControlClass::CheckListBox, ControlClass::ComboBox}, kListHooks);
  set({ControlClass::FileList, ControlClass::DirList, ControlClass::DriveCombo, ControlClass::FilterCombo,
       ControlClass::ShellCombo, ControlClass::ShellTree, ControlClass::ShellList},
      kFolderHooks);
  set({ControlClass::TrackBar, ControlClass::ProgressBar, ControlClass::UpDown, ControlClass::Animate,
       ControlClass::TreeView},
      kCommonHooks);
  return table;
}

// Being constexpr, the table is built while compiling, and an index outside it would stop the
// build.
constexpr std::array<uint8_t, kClassCount> kAdapterOf = MakeAdapterNumbers();

// Stands in for classes without an adapter, so AdapterOf can return a reference in every case and
// callers test only the single hooks.
constexpr ControlAdapter kNone{};

// Raises an event, the control's state stored first, unless the view is changing the
// windows (then the model's state is what the windows are being brought to).
void Raise(FormSite& site, void (*call)(FormViewEvents&, size_t, int), size_t i, int arg = 0) {
  if (site.updating) return;
  try {
    // Inside the try block because a store hook may throw too; the event is then not raised.
    site.StoreState(i);
    if (site.events) call(*site.events, i, arg);
  } catch (...) {
    // An exception never leaves a window procedure.
  }
}

}  // namespace

const ControlAdapter& AdapterOf(ControlClass k) {
  const uint8_t n = kAdapterOf[static_cast<size_t>(k)];
  return n == kNoHooks ? kNone : *kAdapters[n - 1];
}

// Lambdas without captures convert to the plain function pointer Raise takes. All four events go
// through it and so share the updating test, the storing and the catch.
void FormSite::Click(size_t i) {
  Raise(*this, [](FormViewEvents& e, size_t c, int) { e.OnClick(c); }, i);
}
void FormSite::Change(size_t i) {
  Raise(*this, [](FormViewEvents& e, size_t c, int) { e.OnChange(c); }, i);
}
// The button travels as Raise's int argument and is cast back in the lambda.
void FormSite::MouseUp(size_t i, FormMouseButton b) {
  Raise(
      *this, [](FormViewEvents& e, size_t c, int button) { e.OnMouseUp(c, static_cast<FormMouseButton>(button)); }, i,
      static_cast<int>(b));
}
void FormSite::CheckToggled(size_t i, int item) {
  Raise(*this, [](FormViewEvents& e, size_t c, int k) { e.OnCheckToggled(c, k); }, i, item);
}

// Does nothing for an index past the end, a component without a control, or a class whose store
// hook is null.
void FormSite::StoreState(size_t i) {
  if (i < controls.size() && controls[i])
    if (auto store = AdapterOf(controls[i]->kind).store) store(*this, *controls[i]);
}

// Null when the property is empty, names no component of the model, or names one that has no
// control, so callers have to test the result.
FormControl* FormSite::Linked(size_t i, const char* property) const {
  const std::string name = props.Text(i, property);
  if (name.empty()) return nullptr;
  const auto target = model.FindComponent(name);
  return target && *target < controls.size() ? controls[*target].get() : nullptr;
}

FormControl* FormSite::ControlOf(HWND w) const {
  // Looks at the window itself, its parent and its grandparent, then gives up.
  for (int depth = 0; w && depth < 3; ++depth, w = GetParent(w)) {
    // The property holds the index plus one, because GetPropA returns null for a window without
    // it. A value of 5 means controls[4], and 0 moves the search on to the parent.
    const auto index = reinterpret_cast<uintptr_t>(GetPropA(w, kFormIndexProperty));
    if (index > 0 && index - 1 < controls.size() && controls[index - 1]) return controls[index - 1].get();
  }
  return nullptr;
}

// The site hangs on the top-level window, so any window nested in the form finds it. If no root is
// found, the window itself is asked.
FormSite* SiteOf(HWND w) {
  HWND root = GetAncestor(w, GA_ROOT);
  return static_cast<FormSite*>(GetPropA(root ? root : w, kFormViewProperty));
}

void ShowText(HWND w, const std::string& text) {
  if (WindowText(w) != text) SetWindowTextA(w, text.c_str());
}

void ShowCaption(FormSite& site, FormControl& c) { ShowText(c.hwnd, site.props.Text(c.index, "Caption")); }

void LoadStoredPicture(FormSite& site, FormControl& c, const char* property, bool with_class) {
  const forms::FormValue* data = site.model.components[c.index].Stored(property);
  // A property that is absent or not binary is no error: the picture and data_error keep their
  // values.
  if (!data || data->type != forms::ValueType::Binary) return;
  std::string error;
  // Two failures are told apart: data that cannot be split reports the splitter's own message, and
  // a file the system cannot load is reported with its format's name.
  const auto split = forms::SplitPictureData(data->text, with_class, error);
  if (!split) {
    c.data_error = error;
    return;
  }
  c.picture = LoadPictureFile(split->file);
  if (!c.picture)
    c.data_error = std::string("the system could not read the ") + forms::PictureFormatName(split->format) + " picture";
}

}  // namespace setup
