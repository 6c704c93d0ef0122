// What the core asks of the machine's file system. Paths are Windows path text in the
// system code page. The Windows build implements it with the Win32 file API; native tests
// use a host implementation that maps drive letters onto a folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.hpp"

namespace setup {

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrDirectory = 0x10;

// A file open for writing at its end, for transfers that continue a partial file.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Cuts (or extends) the file to `size` bytes and moves the write position there.
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool Write(const void* data, size_t size) = 0;
  virtual uint64_t Size() = 0;
};

struct DirEntry {
  std::string name;
  bool is_folder = false;
  bool read_only = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Entries of `folder` (with trailing backslash) whose names match `mask` ("*.*" matches
  // every name), in the order the system lists them, "." and ".." included where the
  // system reports them. Empty when the folder cannot be listed.
  virtual std::vector<DirEntry> List(const std::string& folder, const std::string& mask) = 0;
  // File attributes; false when the path does not exist.
  virtual bool Attributes(const std::string& path, uint32_t& attributes) = 0;
  virtual bool SetAttributesNormal(const std::string& path) = 0;
  virtual bool CreateFolder(const std::string& path) = 0;
  virtual bool RemoveFolder(const std::string& path) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  // Copies a file, replacing an existing destination; false with the system's reason when it
  // cannot.
  virtual bool CopyFileOver(const std::string& source, const std::string& destination, std::string& reason) = 0;
  // Gives an existing file a second name on its volume (a hard link), so that its data is
  // not copied; false where the system or the volume cannot, or `link` exists.
  virtual bool LinkFile(const std::string& existing, const std::string& link) { return false; }
  // Moves (renames) a file or folder within its volume; false when it cannot.
  virtual bool MovePath(const std::string& source, const std::string& destination) = 0;
  // The process's current directory (with trailing backslash), and changing it.
  virtual std::string CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const std::string& path) = 0;
  // Free bytes for the caller on drive `letter` ('A'..'Z'); -1 when it cannot be queried.
  virtual int64_t DriveFreeSpace(char letter) = 0;
  // The short (8.3) form of an existing path; "" when it cannot be had or would not fit in
  // MAX_PATH (260) characters.
  virtual std::string ShortPath(const std::string& path) = 0;
  // Asks the system to delete the file when Windows next starts (the NT family's way).
  virtual bool DelayDeleteUntilReboot(const std::string& path) = 0;
  // The Windows folder, with trailing backslash.
  virtual std::string WindowsFolder() = 0;
  // A file opened for reading, which other programs may write, rename or delete meanwhile;
  // nullptr when it cannot be opened.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
  // A file created (or replaced) for writing in binary mode; nullptr when it cannot be.
  virtual std::FILE* CreateForWriting(const std::string& path) = 0;
  // An existing file opened for writing without losing its contents (created when missing),
  // others may read it meanwhile; nullptr when it cannot be opened.
  virtual std::unique_ptr<OutputFile> OpenForUpdate(const std::string& path) { return nullptr; }
  // Moves a file to a path where nothing exists yet (false when something does, or the move
  // fails). The default copies and deletes the source.
  virtual bool MoveFileTo(const std::string& source, const std::string& destination) {
    uint32_t attributes = 0;
    std::string reason;
    if (Attributes(destination, attributes) || !CopyFileOver(source, destination, reason)) return false;
    RemoveFile(source);
    return true;
  }
  // Whole small files (INI files); false when they cannot be read or written.
  virtual bool ReadFile(const std::string& path, std::string& contents) = 0;
  virtual bool WriteFile(const std::string& path, std::string_view contents) = 0;
  // Creates an empty file with a unique name ("<prefix><hex>.tmp") in `folder` and returns
  // its full path; "" when none can be created.
  virtual std::string CreateTempFile(const std::string& folder, const std::string& prefix) = 0;
  // The value of `key` in `section` of an INI file, the way the system's profile reader
  // gives it (at most 259 characters); "" when the file, section or key is missing.
  virtual std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key) = 0;
};

}  // namespace setup
