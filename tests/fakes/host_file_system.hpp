// A FileSystem on the host: Windows path text ("C:\dir\file") maps onto a folder of the host
// (root/C/dir/file), so the core's path logic runs unchanged in native tests.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/file_system.hpp"

namespace setup::testing {

class HostFileSystem : public FileSystem {
 public:
  // Makes a fresh temporary root, removed again by the destructor.
  HostFileSystem();
  ~HostFileSystem() override;

  // The host path for Windows path text.
  std::string HostPath(const std::string& windows_path) const;
  const std::string& Root() const { return root_; }

  // Free space reported for a drive; drives not set cannot be queried.
  void SetFreeSpace(char letter, int64_t bytes) { free_space_[letter] = bytes; }
  const std::vector<std::string>& DelayedDeletes() const { return delayed_; }
  // The short form ShortPath gives for an existing path; others read upper-cased.
  void SetShortPath(const std::string& path, const std::string& short_path) { short_paths_[path] = short_path; }

  std::vector<DirEntry> List(const std::string& folder, const std::string& mask) override;
  bool Attributes(const std::string& path, uint32_t& attributes) override;
  bool SetAttributesNormal(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool MovePath(const std::string& source, const std::string& destination) override;
  // The current folder is only recorded: "C:\\" at first.
  std::string CurrentFolder() override { return current_folder; }
  bool SetCurrentFolder(const std::string& path) override {
    current_folder = path;
    return true;
  }
  std::string current_folder = "C:\\";
  int64_t DriveFreeSpace(char letter) override;
  std::string ShortPath(const std::string& path) override;
  bool DelayDeleteUntilReboot(const std::string& path) override;
  std::string WindowsFolder() override { return windows_folder; }
  bool CopyFileOver(const std::string& source, const std::string& destination, std::string& reason) override;
  // A hard link while `can_link` is set.
  bool LinkFile(const std::string& existing, const std::string& link) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::FILE* CreateForWriting(const std::string& path) override;
  std::unique_ptr<OutputFile> OpenForUpdate(const std::string& path) override;
  bool MoveFileTo(const std::string& source, const std::string& destination) override;
  bool ReadFile(const std::string& path, std::string& contents) override;
  bool WriteFile(const std::string& path, std::string_view contents) override;
  std::string CreateTempFile(const std::string& folder, const std::string& prefix) override;
  // A plain reader: "[section]" and "key=value" lines, names ignoring letter case, the value
  // trimmed and cut to 259 characters.
  std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key) override;

  // Files that RemoveFile refuses, as a running program's image is refused.
  std::set<std::string> in_use;
  // What WindowsFolder answers.
  std::string windows_folder = "C:\\WINDOWS\\";
  // When not "", every CopyFileOver fails with this reason.
  std::string copy_failure;
  bool can_link = true;
  // Called with the source at the start of every MoveFileTo (a test can hold a worker there).
  std::function<void(const std::string&)> before_move;
  // Bytes read through the sources that OpenForReading gave, over all files.
  std::atomic<uint64_t> bytes_read{0};

  // Test set-up helpers.
  void MakeFile(const std::string& windows_path, std::string_view contents = "");
  void MakeReadOnly(const std::string& windows_path);
  bool Exists(const std::string& windows_path) const;

 private:
  std::string root_;
  std::map<char, int64_t> free_space_;
  std::map<std::string, std::string> short_paths_;
  std::vector<std::string> delayed_;
};

// Windows wildcard match ("*", "?"), ignoring letter case; "*.*" matches every name.
bool WildcardMatch(const std::string& mask, const std::string& name);

}  // namespace setup::testing
