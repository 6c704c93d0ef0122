// A dialog runtime with the text and component contents, over the host file system, the
// recording view, a disk that answers from a table and a script run of its own.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "dialog_pool_harness.hpp"
#include "dialogs/component_content.hpp"
#include "dialogs/text_content.hpp"
#include "script/script_run.hpp"

namespace setup::testing {

// Free space by volume root; roots not set cannot be asked. Records every question.
class TableDisk : public DiskSpace {
 public:
  int64_t FreeBytes(const std::string& root) override {
    asked.push_back(root);
    auto it = free.find(root);
    return it == free.end() ? -1 : it->second;
  }
  std::map<std::string, int64_t> free;
  std::vector<std::string> asked;
};

struct ContentHarness {
  HostFileSystem files;
  FakeDialogView view;
  ScriptedUi ui;
  VariableStore vars;
  RunSettings settings;
  TableDisk disk;
  dialogs::TextContent text;
  dialogs::ComponentContent components{view, disk};
  dialogs::DialogContentList contents{{&text, &components}};
  dialogs::DialogPool pool{view, files, ui, &contents};
  SetupProject project;
  RunScriptOptions options;
  ComponentTable table;
  InstallerPropertyQueue queue;
  ScriptRun run{project, options, vars, table, queue};

  ContentHarness() {
    pool.InitDialogPool(kSupport, false);
    pool.BeginRun(vars, settings);
    pool.AttachRun(&run);
    table.Reset();
  }
  uintptr_t Load(const std::string& body) { return pool.LoadDialog("0", WriteDialog(files, "D", DialogText("D", body))); }
  forms::FormModel& Form() { return pool.FindDialog("0")->form; }
  size_t Index(const std::string& component) { return *Form().FindAny(component); }
  std::string Prop(const std::string& component, const std::string& property) {
    return Form().GetPropertyText(Index(component), property).text;
  }
  forms::ControlState& State(const std::string& component) { return Form().components[Index(component)].state; }
  std::string Var(const std::string& name) const { return vars.GetOr(name, "<undefined>"); }
  // The selection of each component, "Name=TRUE Other=FALSE", the predefined one left out.
  std::string States() const {
    std::string out;
    for (const Component& c : table.Items())
      if (c.name != kPredefinedComponent) out += (out.empty() ? "" : " ") + c.name + "=" + c.selected;
    return out;
  }
};

}  // namespace setup::testing
