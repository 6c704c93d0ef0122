// What the core asks of the session the stub runs in: the programs it starts, the top-level
// windows of the session, the plug-in libraries it loads into its own process, and the
// process environment. (Restarting Windows is the Shell's.)
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace setup {

// The exit code a process reports while it is still running.
constexpr int32_t kStillActive = 259;

struct TopWindow {
  uintptr_t handle = 0;
  std::string class_name;
  std::string title;
};

// Where a running plug-in's progress reports go. The plug-in may report from any thread
// while its entry point runs.
class PlugInProgress {
 public:
  virtual ~PlugInProgress() = default;
  // Takes the position and a copy of the text (null reads as ""); false once the user has
  // confirmed cancelling.
  virtual bool Report(int32_t position, const char* text) noexcept = 0;
};

// A loaded plug-in library's entry point. The library is unloaded when the object goes.
class PlugInEntry {
 public:
  virtual ~PlugInEntry() = default;
  // One call of the entry point; `buffer` is null in the first call of the protocol. The
  // progress callback the plug-in receives reports to `progress` for the length of the call.
  virtual int32_t Execute(uintptr_t owner, const char* variables, const char* parameter, int32_t* cell,
                          char* buffer, PlugInProgress& progress) = 0;
};

class Session {
 public:
  virtual ~Session() = default;
  // Asks the shell to open `program` (verb "open", then the file's default action), shown
  // or hidden, with `arguments`; when `wait`, waits in 1-second steps until it has ended.
  // Returns its exit code (kStillActive while it runs), or -1 when it could not be started.
  // Called on a worker thread.
  virtual int32_t RunProgram(const std::string& program, const std::string& arguments, bool hidden, bool wait) = 0;
  // The top-level windows, from the desktop's first child through each next sibling.
  virtual std::vector<TopWindow> TopLevelWindows() = 0;
  // Posts a cancel-mode and then a close message to the window.
  virtual void PostClose(uintptr_t window) = 0;
  // Loads a plug-in library by its full path; nullptr when it cannot be loaded or does not
  // export the entry point. `other_architecture` tells why a library could not be loaded
  // when the reason is that it is built for another processor architecture than the stub
  // (a 32-bit library in the 64-bit stub, or the reverse). Called on a worker thread.
  virtual std::unique_ptr<PlugInEntry> LoadPlugIn(const std::string& path, bool& other_architecture) = 0;
  // `text` with the environment references (%NAME%) the process knows replaced; unknown
  // references stay as they are.
  virtual std::string ExpandEnvironment(const std::string& text) = 0;
};

}  // namespace setup
