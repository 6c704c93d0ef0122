// Binding a dialog's controls to script variables: what PrepareDialog does for each class,
// what RestoreDialog undoes, the navigation and value handlers, the target-folder edits, the
// rules and the progress push.
//
// The conventions: a control's Hint names the variable it is bound to (read as NAME or
// $NAME$, written under the upper-cased Hint), its Tag selects a role of its class. A control
// takes a value from its variable only when the Hint and the value are both non-empty.
#include <algorithm>

#include "base/int_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "dialogs/component_props.hpp"
#include "dialogs/dialog_pool.hpp"
#include "dialogs/dialog_rules.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup::dialogs {

namespace {

// The event's number is its bit position, so it must stay below 8 to fit a handler mask.
uint8_t Bit(ControlEvent event) { return static_cast<uint8_t>(1u << static_cast<unsigned>(event)); }

// Writes a published property; a class that does not publish it keeps what it has.
void SetProp(FormModel& form, size_t component, std::string_view property, std::string_view text) {
  (void)form.SetPropertyText(component, property, text);
}

bool Checked(const FormModel& form, size_t component) { return Prop(form, component, "Checked") == "True"; }

// The item at `index` of a list property's lines, "" when there is none.
std::string ItemAt(const FormModel& form, size_t component, int index) {
  // A negative index stands for no selection.
  if (index < 0) return "";
  const std::vector<std::string> items = SplitLines(Prop(form, component, "Items"));
  return static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : "";
}

// The index of the first item equal to `value` ignoring letter case, -1 for none.
int FindItem(const FormModel& form, size_t component, std::string_view value) {
  const std::vector<std::string> items = SplitLines(Prop(form, component, "Items"));
  for (size_t k = 0; k < items.size(); ++k)
    if (SameTextIgnoringCase(items[k], value)) return static_cast<int>(k);
  return -1;
}

// The path of a tree node: the texts of its ancestors and its own, root first, joined with
// backslashes.
std::string NodePath(const ControlState& state, int node) {
  // Builds the path from the node upward, putting each parent in front: "Editor" below "Tools"
  // gives "Tools\Editor", the form component names have. The guard ends the walk even if parent
  // links were to form a circle.
  std::string path;
  for (int guard = 0; node >= 0 && static_cast<size_t>(node) < state.nodes.size() &&
                      guard <= static_cast<int>(state.nodes.size());
       ++guard) {
    path = path.empty() ? state.nodes[static_cast<size_t>(node)].text
                        : state.nodes[static_cast<size_t>(node)].text + "\\" + path;
    node = state.nodes[static_cast<size_t>(node)].parent;
  }
  return path;
}

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

}  // namespace

// Set while PrepareDialog or RestoreDialog runs: setting texts and selections would raise the
// controls' events, and the handlers do nothing while it is set.
struct DialogPool::BindingScope {
  explicit BindingScope(DialogPool& pool) : pool_(pool) { pool_.binding_ = true; }
  // Runs on exceptions too, such as a failed number conversion, so the handlers do not stay
  // switched off. The flag is no counter: an inner scope would clear it for the outer one, so
  // scopes must not be nested.
  ~BindingScope() { pool_.binding_ = false; }
  DialogPool& pool_;
};

// Lists the components owned directly by the form, in form order, with the form itself (index 0)
// last. Components with another owner are left out.
std::vector<size_t> DialogPool::ComponentSet(const PoolDialog& dialog) const {
  std::vector<size_t> set;
  const auto& components = dialog.form.components;
  for (size_t i = 1; i < components.size(); ++i)
    if (components[i].owner == 0 && components[i].name != "cmpFormDesigner") set.push_back(i);
  if (!components.empty()) set.push_back(0);
  return set;
}

// No entry and an empty entry are different results: nullopt leaves a control alone, while a
// recorded "" is put back as an empty text.
std::optional<std::string> DialogPool::RecordedText(const std::string& name) const {
  const std::string upper = UpperAscii(name);
  for (const auto& [n, text] : template_texts_)
    if (n == upper) return text;
  return std::nullopt;
}

// ---- PrepareDialog -----------------------------------------------------------------------------

void DialogPool::PrepareDialog(const std::string& key) {
  if (Silent()) return;
  // The list holds the texts of one dialog, so preparing another discards them. A dialog's
  // RestoreDialog has to come before the next PrepareDialog for its texts to return.
  template_texts_.clear();
  const std::string anchor = TargetAnchor(files_, *variables_);
  PoolDialog& dialog = Require(key);
  {
    BindingScope binding(*this);
    // The order matters: captions are expanded first, then the component texts replace theirs, and
    // the rules run last on the finished values. All of it stays inside the scope, so events
    // raised on the way are ignored.
    for (size_t i : ComponentSet(dialog)) PrepareComponent(dialog, i, anchor);
    RefreshComponentTexts(dialog);
    ApplyDialogRules(dialog);
  }
}

void DialogPool::PrepareComponent(PoolDialog& dialog, size_t i, const std::string& anchor) {
  FormModel& form = dialog.form;
  FormComponent& c = form.components[i];
  VariableStore& vars = *variables_;
  if (i == 0) {
    SetProp(form, 0, "Caption", vars.ExpandText(Prop(form, 0, "Caption")));
    content_->PrepareComponent(*this, dialog, 0);
    view_.Update(form, 0);
    return;
  }
  const std::string hint = Prop(form, i, "Hint");
  const std::string value = hint.empty() ? "" : vars.ResolveVariableText(hint);
  const bool bound = !value.empty();
  const int tag = TagOf(form, i);
  const bool anchor_exists = FolderExists(files_, anchor);

  auto attach = [&](ControlEvent event) { dialog.handlers[i] |= Bit(event); };
  auto record = [&](std::string_view property) { template_texts_.emplace_back(UpperAscii(c.name), Prop(form, i, property)); };
  auto expand = [&](std::string_view property) { SetProp(form, i, property, vars.ExpandText(Prop(form, i, property))); };
  auto record_and_expand = [&](std::string_view property) {
    record(property);
    expand(property);
  };
  // Lists select the item their value names.
  auto select_item = [&] {
    if (bound) {
      const int item = FindItem(form, i, value);
      if (item >= 0) c.state.item_index = item;
    }
  };

  if (c.Is(ControlClass::FileList) || c.Is(ControlClass::ShellList)) {
    attach(ControlEvent::Change);
    if (c.Is(ControlClass::ShellList)) SetProp(form, i, "HideSelection", "False");
    if (bound && FolderExists(files_, ExtractFilePath(value))) c.state.folder = ExtractFilePath(value);
    if (tag == 1 && anchor_exists) c.state.folder = anchor;
  }
  if (c.Is(ControlClass::DirList) || c.Is(ControlClass::ShellTree)) {
    attach(ControlEvent::Change);
    if (c.Is(ControlClass::ShellTree)) SetProp(form, i, "HideSelection", "False");
    if (bound && FolderExists(files_, value)) c.state.folder = value;
    if (tag == 1) {
      if (anchor_exists) {
        c.state.folder = anchor;
      } else if (FolderExists(files_, ExtractFilePath(anchor))) {
        c.state.folder = ExtractFilePath(anchor);
      }
    }
  }
  if (c.Is(ControlClass::DriveCombo)) {
    attach(ControlEvent::Change);
    // The drive's root decides, not a folder named after the letter.
    if (bound && FolderExists(files_, DriveRoot(value[0]))) c.state.folder = DriveRoot(value[0]);
    if (tag == 1 && anchor_exists) c.state.folder = DriveRoot(anchor[0]);
  }
  if (c.Is(ControlClass::ShellCombo)) {
    attach(ControlEvent::Change);
    if (bound && FolderExists(files_, value)) c.state.folder = value;
    if (tag == 1 && anchor_exists) c.state.folder = anchor;  // the whole anchor, not its drive letter
  }
  if (c.Is(ControlClass::Label)) {
    attach(ControlEvent::Click);
    record_and_expand("Caption");
  }
  if (c.Is(ControlClass::StaticText)) record_and_expand("Caption");
  if (c.Is(ControlClass::TrackBar)) {
    attach(ControlEvent::Change);
    if (bound) SetProp(form, i, "Position", std::to_string(TextToInt(value)));
  }
  if (c.Is(ControlClass::Button) || c.Is(ControlClass::SpeedButton)) {  // a TBitBtn is a TButton
    attach(ControlEvent::Click);
    record_and_expand("Caption");
  }
  if (c.Is(ControlClass::Image)) attach(ControlEvent::Click);
  if (c.Is(ControlClass::Shape)) attach(ControlEvent::MouseUp);
  if (c.Is(ControlClass::Html)) {
    attach(ControlEvent::MetaRefresh);
    attach(ControlEvent::LinkClick);
  }
  if (c.Is(ControlClass::Memo)) SetProp(form, i, "ReadOnly", "True");
  if (c.Is(ControlClass::RichEdit)) {
    SetProp(form, i, "ReadOnly", "True");
    SetProp(form, i, "ScrollBars", "ssBoth");
  }
  if (c.Is(ControlClass::CheckBox) || c.Is(ControlClass::RadioButton)) {
    attach(ControlEvent::Click);
    record_and_expand("Caption");
    if (bound) {
      // A radio button checked here unchecks the others of its parent, in their windows too.
      std::vector<size_t> written;
      (void)WriteProperty(form, i, "Checked", IsTrueText(value) ? "True" : "False", written);
      for (size_t other : written)
        if (other != i) view_.Update(form, other);
    }
  }
  if (c.Is(ControlClass::ListBox)) {
    attach(ControlEvent::Click);
    record_and_expand("Items");
    select_item();
  }
  if (c.Is(ControlClass::TreeView)) {
    attach(ControlEvent::Change);
    if (tag == 1) attach(ControlEvent::MouseUp);
    SetProp(form, i, "HideSelection", "False");
    SetProp(form, i, "ReadOnly", "True");
    for (TreeNode& node : c.state.nodes) node.text = vars.ExpandText(node.text);
  }
  if (c.Is(ControlClass::CheckListBox)) {
    attach(ControlEvent::Click);
    if (tag == 1) attach(ControlEvent::CheckToggled);
    record_and_expand("Items");
    select_item();
  }
  if (c.Is(ControlClass::ComboBox)) {
    attach(ControlEvent::Change);
    if (!hint.empty()) attach(ControlEvent::Click);
    record_and_expand("Items");
    if (bound) SetProp(form, i, "Text", value);
  }
  if (c.Is(ControlClass::Edit)) {
    attach(ControlEvent::Change);
    record("Text");
    if (bound) SetProp(form, i, "Text", CollapseBackslashPairs(value));
  }
  if (c.Is(ControlClass::MaskEdit)) {
    attach(ControlEvent::Change);
    record("Text");
    if (bound) SetProp(form, i, "Text", value);
  }
  content_->PrepareComponent(*this, dialog, i);
  view_.Update(form, i);
}

// ---- RestoreDialog -----------------------------------------------------------------------------

void DialogPool::RestoreDialog(const std::string& key) {
  if (Silent()) return;
  PoolDialog& dialog = Require(key);
  last_restored_window_ = dialog.window;
  {
    BindingScope binding(*this);
    for (size_t i : ComponentSet(dialog)) RestoreComponent(dialog, i);
    // Putting texts back also returns the information texts to their templates, so they are
    // computed again here, before the rules.
    RefreshComponentTexts(dialog);
    ApplyDialogRules(dialog);
  }
}

void DialogPool::RestoreComponent(PoolDialog& dialog, size_t i) {
  FormModel& form = dialog.form;
  const FormComponent& c = form.components[i];
  if (i == 0) {
    SetProp(form, 0, "Caption", variables_->ExpandText(Prop(form, 0, "Caption")));
    view_.Update(form, 0);
    return;
  }
  // The handlers PrepareDialog attached go, except those the component lists keep.
  uint8_t keep = 0;
  const int tag = TagOf(form, i);
  if (c.Is(ControlClass::ComboBox)) keep |= Bit(ControlEvent::Click);
  if (c.Is(ControlClass::TreeView) && tag == 1) keep |= Bit(ControlEvent::MouseUp);
  if (c.Is(ControlClass::CheckListBox) && tag == 1) keep |= Bit(ControlEvent::CheckToggled);
  dialog.handlers[i] &= keep;

  // The texts go back to what they were before expansion. A component without a recorded
  // text (the list belongs to the dialog prepared last) keeps its own.
  auto put_back = [&](std::string_view property) {
    if (std::optional<std::string> text = RecordedText(c.name)) SetProp(form, i, property, *text);
  };
  if (c.Is(ControlClass::Label) || c.Is(ControlClass::StaticText) || c.Is(ControlClass::Button) ||
      c.Is(ControlClass::SpeedButton) || c.Is(ControlClass::CheckBox) || c.Is(ControlClass::RadioButton))
    put_back("Caption");
  if (c.Is(ControlClass::ListBox) || c.Is(ControlClass::CheckListBox) || c.Is(ControlClass::ComboBox)) put_back("Items");
  if (c.Is(ControlClass::Edit) || c.Is(ControlClass::MaskEdit)) put_back("Text");
  if (c.Is(ControlClass::TreeView)) SetProp(form, i, "ReadOnly", "True");
  if (c.Is(ControlClass::Flash)) content_->ReleaseComponent(dialog, i);
  view_.Update(form, i);
}

// ---- Rules and the target-folder edits ---------------------------------------------------------

void DialogPool::ApplyDialogRules(PoolDialog& dialog) {
  // The qualifier is needed because this member hides the free function of the same name. A
  // component written by several rules is listed more than once; sorting and removing duplicates,
  // 3, 1, 3 to 1, 3, updates each window once.
  std::vector<size_t> written = dialogs::ApplyDialogRules(dialog.form, dialog.rules);
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  for (size_t i : written) view_.Update(dialog.form, i);
}

void DialogPool::ApplyBrowsedFolder(PoolDialog& dialog, const std::string& chosen) {
  const std::string base = BrowsedTargetFolder(snapshot_, chosen);
  for (size_t i : ComponentSet(dialog)) {
    const FormComponent& c = dialog.form.components[i];
    if (!c.Is(ControlClass::Edit) || TagOf(dialog.form, i) != 2) continue;
    SetProp(dialog.form, i, "Text", base);
    view_.Update(dialog.form, i);
    if (binding_) continue;  // the edit's change handler does nothing while binding
    WriteBound(dialog, i, base);
    RefreshComponentTexts(dialog);
    ApplyDialogRules(dialog);
  }
  RefreshComponentTexts(dialog);
  ApplyDialogRules(dialog);
}

void DialogPool::HandleShow() {
  if (variables_) snapshot_ = TakeTargetSnapshot(files_, *variables_);
}

// ---- Handlers ----------------------------------------------------------------------------------

void DialogPool::WriteBound(PoolDialog& dialog, size_t component, const std::string& text) {
  // A control without a Hint is bound to nothing and writes nothing. variables_ is not tested
  // here; HandleEvent does that before it calls.
  const std::string hint = Prop(dialog.form, component, "Hint");
  if (!hint.empty()) variables_->Define(UpperAscii(hint), text);
}

// Label1Click, Button1Click, BitBtn1Click, SpeedButton1Click, Image1Click, Shape1MouseUp.
void DialogPool::Navigate(PoolDialog& dialog, size_t component) {
  dialog.result = kResultPending;
  if (binding_) return;
  switch (TagOf(dialog.form, component)) {
    case 1:
      dialog.result = kResultNext;
      break;
    case 2:
      dialog.result = kResultBack;
      break;
    case 3:
      if (view_.ShowMessageBox(Msg(msg::ConfirmCancel), kErrorBoxTitle, kCancelQuestionType, dialog.window) ==
          kIdYes) {
        progress_.RequestCancel();
        SetProp(dialog.form, component, "Enabled", "False");
        view_.Update(dialog.form, component);
        dialog.result = kResultCancel;
      }
      break;
    case 4: {
      std::string folder;
      if (view_.BrowseForFolder(folder)) ApplyBrowsedFolder(dialog, folder);
      break;
    }
    default:
      break;
  }
  ApplyDialogRules(dialog);
}

void DialogPool::HandleEvent(PoolDialog& dialog, ControlEvent event, size_t i, [[maybe_unused]] int item) {
  if (!variables_ || !dialog.Handles(i, event)) return;
  FormModel& form = dialog.form;
  FormComponent& c = form.components[i];
  const int tag = TagOf(form, i);

  if (c.Is(ControlClass::Label) || c.Is(ControlClass::Button) || c.Is(ControlClass::SpeedButton) ||
      c.Is(ControlClass::Image) || c.Is(ControlClass::Shape)) {
    Navigate(dialog, i);
    return;
  }
  if (binding_) return;
  // A folder control's choice, with Tag 1 also put into the target-folder edits.
  auto folder_choice = [&](const std::string& folder) {
    WriteBound(dialog, i, folder);
    if (tag == 1) ApplyBrowsedFolder(dialog, folder);
  };

  if (c.Is(ControlClass::Edit) || c.Is(ControlClass::MaskEdit)) {
    WriteBound(dialog, i, Prop(form, i, "Text"));
    RefreshComponentTexts(dialog);
  } else if (c.Is(ControlClass::CheckBox)) {
    WriteBound(dialog, i, BoolText(Checked(form, i)));
  } else if (c.Is(ControlClass::RadioButton)) {
    for (size_t r : ComponentSet(dialog))
      if (form.components[r].Is(ControlClass::RadioButton)) WriteBound(dialog, r, BoolText(Checked(form, r)));
  } else if (c.Is(ControlClass::ListBox)) {
    if (c.state.item_index >= 0) WriteBound(dialog, i, ItemAt(form, i, c.state.item_index));
  } else if (c.Is(ControlClass::ComboBox)) {
    WriteBound(dialog, i, Prop(form, i, "Text"));
  } else if (c.Is(ControlClass::TrackBar)) {
    WriteBound(dialog, i, Prop(form, i, "Position"));
  } else if (c.Is(ControlClass::CheckListBox)) {
    if (event == ControlEvent::CheckToggled) {
      content_->ComponentChecksToggled(*this, dialog, i);
      RefreshComponentTexts(dialog);
    } else if (c.state.item_index >= 0) {
      const std::string text = ItemAt(form, i, c.state.item_index);
      WriteBound(dialog, i, text);
      if (tag == 1) {
        dialog.selected_component = text;
        RefreshComponentTexts(dialog);
      }
    }
  } else if (c.Is(ControlClass::TreeView)) {
    if (event == ControlEvent::MouseUp) {
      content_->TreeMouseUp(dialog, i);
      RefreshComponentTexts(dialog);
    } else if (c.state.selected_node >= 0 && static_cast<size_t>(c.state.selected_node) < c.state.nodes.size()) {
      WriteBound(dialog, i, c.state.nodes[static_cast<size_t>(c.state.selected_node)].text);
      if (tag == 1) {
        dialog.selected_component = NodePath(c.state, c.state.selected_node);
        RefreshComponentTexts(dialog);
      }
    }
  } else if (c.Is(ControlClass::FileList)) {
    WriteBound(dialog, i, c.state.selected_path);
    if (tag == 1) ApplyBrowsedFolder(dialog, ExtractFilePath(c.state.selected_path));
  } else if (c.Is(ControlClass::DriveCombo)) {
    if (!c.state.folder.empty()) folder_choice(DriveRoot(c.state.folder[0]));
  } else if (c.Is(ControlClass::ShellList)) {
    if (c.state.selected_path.empty()) return;  // no item, or one without a path: nothing at all
    folder_choice(c.state.selected_path);
  } else if (c.Is(ControlClass::DirList) || c.Is(ControlClass::ShellTree) || c.Is(ControlClass::ShellCombo)) {
    folder_choice(c.state.folder);
  } else {
    return;
  }
  ApplyDialogRules(dialog);
}

// ---- Progress ----------------------------------------------------------------------------------

bool DialogPool::PushProgress(const ProgressState& state) {
  if (Silent()) return false;
  PoolDialog* dialog = current_key_.empty() ? nullptr : FindDialog(current_key_);
  if (!dialog || !variables_) return progress_.CancelRequested();
  FormModel& form = dialog->form;
  for (size_t i : ComponentSet(*dialog)) {
    const FormComponent& c = form.components[i];
    const int tag = TagOf(form, i);
    bool changed = false;
    if (c.Is(ControlClass::Label) || c.Is(ControlClass::Button)) {
      dialog->handlers[i] |= Bit(ControlEvent::Click);
      SetProp(form, i, "Caption", variables_->ExpandText(Prop(form, i, "Caption")));
      changed = true;
    } else if (c.Is(ControlClass::StaticText)) {
      SetProp(form, i, "Caption", tag == 1 ? state.text : variables_->ExpandText(Prop(form, i, "Caption")));
      changed = true;
    } else if (c.Is(ControlClass::ProgressBar) && tag == 1) {
      SetProp(form, i, "Max", std::to_string(state.maximum));
      SetProp(form, i, "Min", std::to_string(state.minimum));
      SetProp(form, i, "Position", std::to_string(state.position));
      changed = true;
    }
    if (changed) view_.Update(form, i);
  }
  ApplyDialogRules(*dialog);
  return progress_.CancelRequested();
}

}  // namespace setup::dialogs
