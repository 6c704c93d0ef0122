// Cost per executed statement of the script engine as the script grows.
//
// The generated script defines 200 variables, then repeats a group of assignments (with
// placeholder expansion), arithmetic, an If/Else chain and a three-turn GoTo loop until it
// has the wanted number of statements. The engine runs it with RunScript (validation and
// start-up included). The peer is a plain interpreter written for the same statements: a
// std::map of variables, jump targets computed in advance, placeholders looked up by name.
// Both figures are printed per size; ours should stay flat as the script grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "fake_dialogs.hpp"
#include "fake_machine.hpp"
#include "fake_platform.hpp"
#include "host_file_system.hpp"
#include "project/setup_project.hpp"
#include "script/executor.hpp"

using namespace setup;

namespace {

struct Stmt {
  std::string command;
  std::vector<std::string> params;
};

std::vector<Stmt> Generate(size_t target) {
  std::vector<Stmt> s;
  for (int i = 0; i < 200; ++i) s.push_back({"Set Variable", {"V" + std::to_string(i), std::to_string(i)}});
  s.push_back({"Set Variable", {"C", "0"}});
  size_t group = 0;
  while (s.size() < target) {
    const std::string a = "V" + std::to_string(group % 200);
    const std::string b = "V" + std::to_string((group * 7 + 3) % 200);
    const std::string label = "L" + std::to_string(group);
    std::vector<Stmt> g = {
        {"Set Variable", {a, "$" + b + "$"}},
        {"Mathematics", {"$" + a + "$", "1", "0", a}},
        {"If", {a, "2", "100", "FALSE"}},
        {"Set Variable", {b, "big"}},
        {"Else If", {a, "0", "$" + b + "$", "FALSE"}},
        {"Set Variable", {b, "same"}},
        {"Else", {}},
        {"Set Variable", {b, "$" + a + "$"}},
        {"End", {}},
        {"Set Variable", {"C", "0"}},
        {"Label", {label}},
        {"Mathematics", {"$C$", "1", "0", "C"}},
        {"If", {"C", "2", "2", "TRUE"}},
        {"GoTo Label", {label}},
        {"End", {}},
    };
    s.insert(s.end(), g.begin(), g.end());
    ++group;
  }
  return s;
}

SetupProject MakeProject(const std::vector<Stmt>& script) {
  SetupProject project;
  project.ProductCode = project.RevisionCode = "{00000000-0000-0000-0000-000000000000}";
  project.Title = "Bench";
  for (size_t k = 0; k < script.size(); ++k) {
    project.Commands.push_back(script[k].command);
    project.StatementIds.push_back("{B-" + std::to_string(k + 1) + "}");
    project.StatementFlags.push_back("");
    if (script[k].params.empty()) continue;
    project.ParameterLines.push_back(project.StatementIds.back());
    for (const std::string& p : script[k].params) project.ParameterLines.push_back(p);
  }
  project.Parameters.Add(project.ParameterLines);
  return project;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The engine on the test fakes: the package exists, nothing else is asked of the machine.
double RunEngine(const SetupProject& project, size_t& executed, std::string& check) {
  testing::HostFileSystem files;
  files.MakeFile("C:\\T\\bench.msi", "package");
  testing::FakeRegistry registry;
  testing::FakeShell shell;
  testing::FakeUi ui;
  testing::FakeSystemInfo system;
  testing::FakeInstaller installer;
  testing::FakeSession session;
  RunSettings settings;
  settings.silent = true;
  testing::FakeDialogRuntime dialogs;  // counts the statements: the loop asks it before each
  VariableStore variables;
  RunScriptOptions options;
  options.startup.msi_file = "C:\\T\\bench.msi";
  options.platform = {&files, &registry, &shell, &ui, &system, &installer, &session};
  options.settings = &settings;
  options.dialogs = &dialogs;
  options.variables = &variables;
  options.startup.exe_file = "C:\\B\\setup.exe";
  auto start = std::chrono::steady_clock::now();
  RunResult result = RunScript(project, options);
  double seconds = Seconds(std::chrono::steady_clock::now() - start);
  if (result.end != RunEnd::Completed) {
    std::fprintf(stderr, "engine run failed: line %zu: %s\n", result.line, result.message.c_str());
    std::exit(1);
  }
  executed = dialogs.cancel_checks;
  check = variables.Get("V0") + "/" + variables.Get("V199");
  return seconds;
}

// The peer: the same statements on a std::map, jumps resolved before the run.
double RunPeer(const std::vector<Stmt>& script, size_t& executed, std::string& check) {
  auto start = std::chrono::steady_clock::now();
  enum Op { kSet, kMath, kIf, kElseIf, kElse, kEnd, kLabel, kGoTo };
  const std::map<std::string, Op> ops = {{"Set Variable", kSet}, {"Mathematics", kMath}, {"If", kIf},
                                         {"Else If", kElseIf},   {"Else", kElse},        {"End", kEnd},
                                         {"Label", kLabel},      {"GoTo Label", kGoTo}};
  const size_t n = script.size();
  std::vector<Op> code(n);
  std::vector<size_t> next_branch(n, n), block_end(n, n);
  std::map<std::string, size_t> labels;
  std::vector<std::vector<size_t>> open;
  for (size_t i = 0; i < n; ++i) {
    code[i] = ops.at(script[i].command);
    if (code[i] == kIf) open.push_back({i});
    if (code[i] == kElseIf || code[i] == kElse) open.back().push_back(i);
    if (code[i] == kEnd) {
      std::vector<size_t>& chain = open.back();
      for (size_t k = 0; k < chain.size(); ++k) {
        next_branch[chain[k]] = k + 1 < chain.size() ? chain[k + 1] : i;
        block_end[chain[k]] = i;
      }
      open.pop_back();
    }
    if (code[i] == kLabel) labels[UpperAscii(script[i].params[0])] = i;
  }
  std::map<std::string, std::string> vars;
  auto expand = [&](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      size_t close = text[i] == '$' ? text.find('$', i + 1) : std::string::npos;
      auto it = close == std::string::npos ? vars.end() : vars.find(UpperAscii(text.substr(i + 1, close - i - 1)));
      if (it != vars.end()) {
        out += it->second;
        i = close + 1;
      } else {
        out += text[i++];
      }
    }
    return out;
  };
  auto condition = [&](const Stmt& s) {
    const std::string& left = vars[UpperAscii(s.params[0])];
    std::string right = s.params[2].size() > 1 && s.params[2][0] == '$' ? expand(s.params[2]) : s.params[2];
    auto l = TryTextToInt(left), r = TryTextToInt(right);
    bool result = s.params[1] == "2" ? (l && r ? *l > *r : left > right) : (l && r ? *l == *r : left == right);
    return result != (s.params[3] == "TRUE");
  };
  size_t pc = 0;
  executed = 0;
  while (pc < n) {
    const Stmt& s = script[pc];
    ++executed;
    switch (code[pc]) {
      case kSet: vars[UpperAscii(s.params[0])] = expand(s.params[1]); ++pc; break;
      case kMath: {
        auto a = TryTextToInt(expand(s.params[0])), b = TryTextToInt(expand(s.params[1]));
        vars[UpperAscii(s.params[3])] = a && b ? std::to_string(static_cast<int32_t>(uint32_t(*a) + uint32_t(*b))) : "";
        ++pc;
        break;
      }
      case kIf:
        if (condition(s)) {
          ++pc;
          break;
        }
        // the chain's first branch whose condition holds, an Else, or past the End
        for (pc = next_branch[pc]; code[pc] == kElseIf && !condition(script[pc]);) pc = next_branch[pc];
        ++pc;
        break;
      case kElseIf:  // reached at the end of a branch that ran
      case kElse: pc = block_end[pc]; break;
      case kEnd: ++pc; break;
      case kLabel: ++pc; break;
      case kGoTo: pc = labels.at(UpperAscii(s.params[0])) + 1; break;
    }
  }
  check = vars["V0"] + "/" + vars["V199"];
  return Seconds(std::chrono::steady_clock::now() - start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  // Each size runs both sides several times, alternating, and keeps the median of each: the
  // machine is shared, and one run's figure is mostly noise.
  constexpr int kRuns = 5;
  constexpr double kGoal = 2.0;  // the engine's cost per statement at most this times the peer's
  std::printf("%-10s %-12s %-14s %-16s %-14s %-16s %s\n", "script", "executed", "engine s", "engine ns/stmt",
              "peer s", "peer ns/stmt", "ratio");
  double worst = 0;
  for (size_t size : {2000u, 20000u, 200000u}) {
    const std::vector<Stmt> script = Generate(size);
    const SetupProject project = MakeProject(script);
    size_t engine_count = 0, peer_count = 0;
    std::string engine_check, peer_check;
    std::vector<double> engine_runs, peer_runs;
    for (int run = 0; run < kRuns; ++run) {
      engine_runs.push_back(RunEngine(project, engine_count, engine_check));
      peer_runs.push_back(RunPeer(script, peer_count, peer_check));
    }
    const double engine = Median(engine_runs), peer = Median(peer_runs);
    const double engine_ns = engine * 1e9 / static_cast<double>(engine_count);
    // Both per statement the engine executed: the same workload (the peer lands on fewer
    // statements, since it jumps straight past skipped branches).
    const double peer_ns = peer * 1e9 / static_cast<double>(engine_count);
    const double ratio = engine_ns / peer_ns;
    worst = std::max(worst, ratio);
    std::printf("%-10zu %-12zu %-14.4f %-16.0f %-14.4f %-16.0f %.1fx\n", script.size(), engine_count, engine, engine_ns,
                peer, peer_ns, ratio);
    (void)peer_count;
    if (engine_check != peer_check)
      std::printf("  results differ: engine %s, peer %s\n", engine_check.c_str(), peer_check.c_str());
  }
  std::printf("engine: RunScript (validation, start-up, loop); peer: std::map interpreter of the same statements;\n"
              "median of %d runs each\n",
              kRuns);
  std::printf("goal: engine <= %.1fx the peer per statement at every size: %s (worst %.1fx)\n", kGoal,
              worst <= kGoal ? "met" : "not met", worst);
  return 0;
}
