#include "script/validator.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "base/text.hpp"
#include "script/variable_store.hpp"

namespace setup {

namespace {

// Names known to every script before its first statement.
const char* const kKnownNames[] = {
    "WINDOWHANDLE", "EXEDIR",       "EXEFILE",     "UNINSTALLLINK", "ABORT",        "SILENT",
    "LOGGED",       "CMDLINE",      "SFXPATH",     "SFXFILE",       "LASTERROR",    "PROGRESSTEXT",
    "PROGRESS",     "LICENSE",      "USERNAME",    "USERCOMPANY",   "REBOOTCOMPUTER", "RUNAPP",
    "WIZARD",       "TARGETDIR",    "STARTMENU",   "ALLUSERS",      "COMPLETE",     "MINIMUM",
    "PERSONALIZED", "MODIFY",       "REPAIR",      "REMOVE",        "DATADIR",      "PRODUCTCODE",
    "REVISIONCODE", "ROOTDIR",      "MAINTENANCE", "NEEDSUPGRADE",  "TITLE",        "COMPANY",
    "TEMPDIR",      "SUPPORTDIR",   "MSIFILE",
};

const char* const kSystemChangeCommands[] = {
    "Delete Files",   "Copy/Move Local Files", "Create Folder",       "Create Shortcut", "Edit INI File",
    "Install Files",  "Install Assembly",      "Set Environment",     "Install Service", "Install ODBC Driver",
    "Create ODBC DSN", "Control Service",      "Write Registry",      "Create File Type",
};

struct Fault {
  long position;
  std::string message;
};

class Checker {
 public:
  Checker(const StringList& commands, const StringList& ids, const StringList& flags,
          const ParameterSections& sections)
      : commands_(commands), ids_(ids), flags_(flags), sections_(sections) {}

  long Count() const { return static_cast<long>(commands_.size()); }
  const std::string& Command(long i) const { return commands_[i]; }
  bool Disabled(long i) const { return i < static_cast<long>(flags_.size()) && flags_[i] == "C"; }

  // Parameter k of statement i. A record cut short at the end of its section reads as "":
  // the command reports that itself when it runs.
  std::string P(long i, long long k) const {
    if (i >= static_cast<long>(ids_.size())) return "";
    try {
      return sections_.Get(ids_[i], k);
    } catch (const std::out_of_range&) {
      return "";
    }
  }

  VariableStore known;

  void Define(const std::string& name) {
    if (!known.IsDefined(name)) known.Define(UpperAscii(name), "");
  }
  // Bare name or placeholder.
  bool NamesDefined(const std::string& text) const { return known.IsDefined(RefOrName(text)); }

 private:
  const StringList& commands_;
  const StringList& ids_;
  const StringList& flags_;
  const ParameterSections& sections_;
};

bool Pass1(const Checker& c, Fault& fault) {
  long opened = 0, closed = 0, depth = 0;
  for (long i = 0; i < c.Count(); ++i) {
    if (c.Disabled(i)) continue;
    const std::string& cmd = c.Command(i);
    if (cmd == "If" || cmd == "Wizard Loop") {
      ++opened;
      ++depth;
    } else if (cmd == "End") {
      ++closed;
      --depth;
    } else if (cmd == "Label" && depth != 0) {
      fault = {i, "LABEL statements cannot be nested inside loops/conditionals"};
      return false;
    }
  }
  if (opened != closed) {
    fault = {c.Count() - 1, opened > closed ? "Insufficient END statements" : "Too many END statements"};
    return false;
  }
  return true;
}

bool Pass2(const Checker& c, Fault& fault) {
  std::unordered_set<std::string> labels;
  for (long i = 0; i < c.Count(); ++i) {
    if (c.Command(i) != "Label") continue;
    std::string name = c.P(i, 1);
    if (!labels.insert(UpperAscii(name)).second) {
      fault = {i, "LABEL re-defined: " + name};
      return false;
    }
  }
  return true;
}

bool Pass3(Checker& c, StringList& change_states, Fault& fault) {
  std::unordered_set<std::string> labels;
  for (long i = 0; i < c.Count(); ++i)
    if (c.Command(i) == "Label") labels.insert(UpperAscii(c.P(i, 1)));

  for (long i = 0; i < c.Count(); ++i) {
    change_states.push_back("SKIP");
    if (c.Disabled(i)) continue;
    const std::string& cmd = c.Command(i);
    auto fail = [&](std::string message) {
      fault = {i, std::move(message)};
      return false;
    };
    if (cmd == "Web Media Block") {
      std::string name = c.P(i, 1);
      std::string text;
      if (name.size() > 8) text = "Web Media Block name must not exceed 8 characters";
      if (!name.empty() && c.P(i, 2).empty()) text = "Web Media Block must have a download URL";
      if (!text.empty()) return fail(text);
    } else if (cmd == "Comment") {
      continue;
    } else if (cmd == "Get Folder Location" || cmd == "Get INI File Settings" || cmd == "Check File Version" ||
               cmd == "Get System Settings" || cmd == "Read Registry" || cmd == "Does File/Folder Exist" ||
               cmd == "Set Variable" || cmd == "Get Temporary File") {
      c.Define(c.P(i, 1));
    } else if (cmd == "Mathematics") {
      c.Define(c.P(i, 4));
    } else if (cmd == "Is MSI Setup Installed") {
      std::string p2 = c.P(i, 2);
      if (p2.empty()) return fail("Variable required");
      c.Define(p2);
    } else if (cmd == "Read from Text File") {
      c.Define(c.P(i, 2));
      std::string p3 = c.P(i, 3);
      if (!p3.empty()) c.Define(p3);
    } else if (cmd == "Parse String") {
      c.Define(c.P(i, 3));
      std::string p4 = c.P(i, 4);
      if (!p4.empty()) c.Define(p4);
    } else if (cmd == "Delete Files") {
      if (!IsTrueText(c.P(i, 3)) && !IsTrueText(c.P(i, 4))) return fail("At least one delete mode must be selected");
      change_states[i] = "FALSE";
    } else if (IsSystemChangeCommand(cmd)) {
      change_states[i] = "FALSE";
    } else if (cmd == "Convert Path" || cmd == "Extract Path") {
      std::string p1 = c.P(i, 1);
      if (!c.known.IsDefined(p1)) return fail("Variable not defined: " + p1);
    } else if (cmd == "Run Program") {
      std::string p5 = c.P(i, 5);
      if (!p5.empty()) c.Define(p5);
    } else if (cmd == "Get File Version" || cmd == "Get Environment") {
      c.Define(c.P(i, 2));
    } else if (cmd == "GoTo Label") {
      std::string p1 = c.P(i, 1);
      if (!labels.count(UpperAscii(p1))) return fail("LABEL undefined: " + p1);
    } else if (cmd == "If" || cmd == "Else If") {
      std::string p1 = c.P(i, 1);
      if (p1.empty()) return fail("Variable required");
      std::string p3 = c.P(i, 3);
      bool right_is_placeholder = !VariableRefName(p3).empty();
      if (right_is_placeholder && !c.NamesDefined(p3)) return fail("Variable not defined: " + p3);
      if (!c.NamesDefined(p1)) return fail("Variable not defined: " + p1);
    } else if (cmd == "MessageBox") {
      std::string p5 = c.P(i, 5);
      if (!p5.empty()) c.Define(p5);
    } else if (cmd == "Apply Changes") {
      std::string p2 = c.P(i, 2);
      if (!p2.empty()) c.Define(p2);
    } else if (cmd == "Display Dialog") {
      if (c.P(i, 1).empty()) return fail("Dialog name not specified");
      std::string p2 = c.P(i, 2);
      if (!p2.empty()) c.Define(p2);
      std::string p4 = c.P(i, 4);
      if (!p4.empty() && !c.NamesDefined(p4)) return fail("Variable not defined: " + p4);
    } else if (cmd == "Get Component State") {
      std::string p2 = c.P(i, 2);
      if (!p2.empty()) c.Define(p2);
    }
  }
  return true;
}

bool Pass4(const Checker& c, Fault& fault) {
  bool inside = false;
  for (long i = 0; i < c.Count(); ++i) {
    const std::string& cmd = c.Command(i);
    if (cmd == "Wizard Loop") {
      inside = true;
    } else if (cmd == "End" && inside) {
      inside = false;
    } else if (inside && cmd != "Display Dialog" && cmd != "Comment" && !c.Disabled(i)) {
      fault = {i, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP"};
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsSystemChangeCommand(const std::string& command) {
  return std::find(std::begin(kSystemChangeCommands), std::end(kSystemChangeCommands), command) !=
         std::end(kSystemChangeCommands);
}

long ValidateScript(const StringList& commands, const StringList& ids, const StringList& flags,
                    const ParameterSections& sections, std::string& message, StringList& change_states) {
  // Pass 0: the names every script knows.
  Checker checker(commands, ids, flags, sections);
  change_states.clear();
  for (const char* name : kKnownNames) checker.known.Define(name, "");
  message = kScriptCompiledSuccessfully;

  Fault fault{-1, ""};
  if (Pass1(checker, fault) && Pass2(checker, fault) && Pass3(checker, change_states, fault) &&
      Pass4(checker, fault))
    return -1;
  message = fault.message;
  return fault.position;
}

long ValidateScript(const SetupProject& project, std::string& message, StringList& change_states) {
  return ValidateScript(project.Commands, project.StatementIds, project.StatementFlags, project.Parameters, message,
                        change_states);
}

}  // namespace setup
