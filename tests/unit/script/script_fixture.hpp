// Builds small scripts in memory and runs them against the fakes.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "fake_dialogs.hpp"
#include "fake_machine.hpp"
#include "fake_platform.hpp"
#include "host_file_system.hpp"
#include "project/setup_project.hpp"
#include "script/executor.hpp"

namespace setup::testing {

struct Stmt {
  std::string command;
  std::vector<std::string> params;
  bool disabled = false;
};

inline Stmt Off(Stmt s) {
  s.disabled = true;
  return s;
}

// Statement k gets the ID "{ID-k}"; records are written in reverse order, so that lookups
// never rely on record order.
inline SetupProject MakeProject(const std::vector<Stmt>& script) {
  SetupProject project;
  project.ProductCode = "{12345678-AAAA-BBBB-CCCC-DDDDEEEEFFFF}";
  project.RevisionCode = "{87654321-AAAA-BBBB-CCCC-DDDDEEEEFFFF}";
  project.Title = "Demo";
  project.Publisher = "Demo Corp";
  for (size_t k = 0; k < script.size(); ++k) {
    project.Commands.push_back(script[k].command);
    project.StatementIds.push_back("{ID-" + std::to_string(k + 1) + "}");
    project.StatementFlags.push_back(script[k].disabled ? "C" : "");
    project.StatementMedia.push_back("");
  }
  for (size_t k = script.size(); k-- > 0;) {
    if (script[k].params.empty()) continue;
    project.ParameterLines.push_back(project.StatementIds[k]);
    for (const std::string& p : script[k].params) project.ParameterLines.push_back(p);
  }
  project.Parameters.Add(project.ParameterLines);
  return project;
}

// Helpers for the common statements.
inline Stmt SetVar(std::string name, std::string value) { return {"Set Variable", {std::move(name), std::move(value)}}; }
// Appends a mark to TRACE, the way the tests see which statements ran.
inline Stmt Mark(const std::string& mark) { return SetVar("TRACE", "$TRACE$" + mark); }
inline Stmt IfStmt(std::string left, std::string op, std::string right, std::string negate = "FALSE") {
  return {"If", {std::move(left), std::move(op), std::move(right), std::move(negate)}};
}
inline Stmt ElseIfStmt(std::string left, std::string op, std::string right, std::string negate = "FALSE") {
  return {"Else If", {std::move(left), std::move(op), std::move(right), std::move(negate)}};
}
inline Stmt Simple(std::string command) { return {std::move(command), {}}; }
inline Stmt Dialog(std::string name) { return {"Display Dialog", {std::move(name), "", "", "", "", ""}}; }

// Stands in for the dialog commands: every "Display Dialog" statement (declared a plug-in
// command by the harness) appends its dialog name to TRACE and answers with the next
// direction queued (+1 when none is left).
class ScriptedDialogs : public PlugInRunner {
 public:
  void Run(ScriptRun& run) override {
    std::string name = run.Param(1);
    run.variables.Set("TRACE", run.variables.Get("TRACE") + name);
    if (run.InWizard()) {
      run.wizard_direction = answers.empty() ? 1 : answers.front();
      if (!answers.empty()) answers.pop_front();
    }
  }
  std::deque<int> answers;
};

// The media layer of data-location mode 2: records each folder asked for and makes it
// available, or fails with "Media unavailable: " + folder.
class FakeMedia : public MediaAvailability {
 public:
  bool EnsureMediaAvailable(const std::string& folder, std::string& error) override {
    asked.push_back(folder);
    if (!available) error = "Media unavailable: " + folder;
    return available;
  }
  bool available = true;
  std::vector<std::string> asked;
};

struct Harness {
  HostFileSystem files;
  FakeRegistry registry;
  FakeShell shell;
  FakeUi ui;
  FakeSystemInfo system;
  FakeInstaller installer;
  FakeSession session;
  RunSettings settings;
  VariableStore variables;
  ComponentTable components;
  ScriptedDialogs dialogs;
  RunScriptOptions options;

  Harness() {
    files.MakeFile("C:\\Temp\\orv1\\setup.msi", "package");
    options.platform = {&files, &registry, &shell, &ui, &system, &installer, &session};
    options.settings = &settings;
    options.variables = &variables;
    options.components = &components;
    options.plugins = &dialogs;
    options.startup.exe_file = "C:\\Source\\setup.exe";
    options.startup.temp_dir = "C:\\Temp\\";
    options.startup.support_dir = "C:\\Temp\\orv1\\";
    options.startup.msi_file = "C:\\Temp\\orv1\\setup.msi";
    options.startup.target_base = "C:\\Program Files\\";
    options.startup.overrides = {{"TRACE", ""}};
  }

  // Runs the script; "Display Dialog" is declared a plug-in command so ScriptedDialogs
  // answers for it.
  RunResult Run(const std::vector<Stmt>& script) {
    project = MakeProject(script);
    project.PlugInCommands.push_back("Display Dialog");
    return RunScript(project, options);
  }
  std::string Var(const std::string& name) const { return variables.Get(name); }
  std::string Trace() const { return variables.Get("TRACE"); }

  SetupProject project;
};

}  // namespace setup::testing
