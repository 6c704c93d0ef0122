// A dialog runtime over the host file system and the recording view, with dialogs written
// in the text form.
#pragma once
#include <string>
#include <vector>

#include "dialogs/dialog_pool.hpp"
#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"
#include "fake_dialog_view.hpp"
#include "host_file_system.hpp"

namespace setup::testing {

inline constexpr const char* kSupport = "C:\\Temp\\orv1\\";

// Writes NAME.dfm (from the text form) and NAME.dfm.orvf (the rules, CR LF lines) into the
// support folder; returns the definition's path.
inline std::string WriteDialog(HostFileSystem& files, const std::string& name, const std::string& form_text,
                               const std::vector<std::string>& rules = {}) {
  const std::string path = std::string(kSupport) + name + ".dfm";
  files.MakeFile(path, forms::WriteFormFile(forms::ParseFormText(form_text)));
  std::string lines;
  for (const std::string& rule : rules) lines += rule + "\r\n";
  files.MakeFile(path + ".orvf", lines);
  return path;
}

// A dialog named NAME holding `body` (components in the text form).
inline std::string DialogText(const std::string& name, const std::string& body, const std::string& caption = "") {
  return "object " + name + ": TPoolTemplate\n  Caption = '" + (caption.empty() ? name : caption) + "'\n" + body +
         "end\n";
}

struct PoolHarness {
  HostFileSystem files;
  FakeDialogView view;
  ScriptedUi ui;
  VariableStore vars;
  RunSettings settings;
  dialogs::DialogPool pool{view, files, ui};

  explicit PoolHarness(bool silent = false) {
    settings.silent = silent;
    pool.InitDialogPool(kSupport, silent);
    pool.BeginRun(vars, settings);
  }
  // Loads dialog NAME under `key`; returns its window (0 when silent).
  uintptr_t Load(const std::string& key, const std::string& name, const std::string& body,
                 const std::vector<std::string>& rules = {}) {
    return pool.LoadDialog(key, WriteDialog(files, name, DialogText(name, body), rules));
  }
  forms::FormModel& Form(const std::string& key) { return pool.FindDialog(key)->form; }
  size_t Index(const std::string& key, const std::string& component) { return *Form(key).FindAny(component); }
  std::string Prop(const std::string& key, const std::string& component, const std::string& property) {
    return Form(key).GetPropertyText(Index(key, component), property).text;
  }
  forms::ControlState& State(const std::string& key, const std::string& component) {
    return Form(key).components[Index(key, component)].state;
  }
  std::string Var(const std::string& name) const { return vars.GetOr(name, "<undefined>"); }
};

}  // namespace setup::testing
