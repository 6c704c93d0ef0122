// The dispatch table: every built-in command name, once, in the order the dispatcher knows
// them, each with the handler that carries it out. Names without a handler yet are passed
// over like unknown names. Command families register their handlers into it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace setup {

class ScriptRun;
using CommandHandler = std::function<void(ScriptRun&)>;

class CommandTable {
 public:
  CommandTable();

  // Every built-in command name, compared exactly (letter case included).
  static const std::vector<std::string>& Names();

  // Sets the handler of a built-in name; throws std::logic_error for any other name and
  // for a name that already has a handler.
  void Register(std::string_view name, CommandHandler handler);
  bool IsBuiltIn(std::string_view name) const { return handlers_.count(std::string(name)) != 0; }
  // The handler for a name; nullptr when the name is not built in or has no handler yet.
  const CommandHandler* Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, CommandHandler> handlers_;
};

// The table with every command family that has landed registered.
CommandTable BuildCommandTable();

}  // namespace setup
