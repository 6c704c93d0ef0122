// The Win32 file system: ANSI file API, listings in the order FindFirstFile reports them.
#pragma once
#include "platform/file_system.hpp"

namespace setup {

class Win32FileSystem : public FileSystem {
 public:
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask) override;
  bool Attributes(const std::string& path, uint32_t& attributes) override;
  bool SetAttributesNormal(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool MovePath(const std::string& source, const std::string& destination) override;
  std::string CurrentFolder() override;
  bool SetCurrentFolder(const std::string& path) override;
  int64_t DriveFreeSpace(char letter) override;
  std::string ShortPath(const std::string& path) override;
  bool DelayDeleteUntilReboot(const std::string& path) override;
  std::string WindowsFolder() override;
  bool CopyFileOver(const std::string& source, const std::string& destination, std::string& reason) override;
  bool LinkFile(const std::string& existing, const std::string& link) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::FILE* CreateForWriting(const std::string& path) override;
  std::unique_ptr<OutputFile> OpenForUpdate(const std::string& path) override;
  bool MoveFileTo(const std::string& source, const std::string& destination) override;
  bool ReadFile(const std::string& path, std::string& contents) override;
  bool WriteFile(const std::string& path, std::string_view contents) override;
  std::string CreateTempFile(const std::string& folder, const std::string& prefix) override;
  std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key) override;
};

// The system and temporary folders, each with a trailing backslash, read once at first use
// (the Windows folder is Win32FileSystem::WindowsFolder). The temporary folder is in its ANSI
// form (AnsiPathOf); asking for it throws UnusablePathError when it has none.
const std::string& SystemFolderPath();
const std::string& TempFolderPath();

// The process-wide Win32 file system.
FileSystem& SystemFileSystem();

}  // namespace setup
