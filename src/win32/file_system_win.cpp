/*
 * Carries out the file operations mostly through the ANSI Win32 calls and reduces their outcome to
 * plain answers: false, -1, an empty string, an empty list or a null pointer on failure.
 * CopyFileOver alone also hands back the system's reason. Many methods call SetFileApisToANSI
 * first, because the code page the narrow file calls use is a setting of the whole process. Two
 * local classes own open handles: one reads at given offsets, the other writes onward from the
 * file pointer. Folder paths that do not change are kept in function-local statics.
 */
#include "file_system_win.hpp"

#include <windows.h>

#include "base/byte_source.hpp"
#include "base/path_text.hpp"
#include "system_error_win.hpp"
#include "system_path_win.hpp"

namespace setup {

namespace {

std::string FolderFromApi(UINT (WINAPI* query)(LPSTR, UINT)) {
  char buffer[MAX_PATH + 1] = {};
  UINT n = query(buffer, MAX_PATH);
  // With too small a buffer the call returns the size it needs, which is above MAX_PATH here, and
  // on failure 0. Both pass on an empty string instead of reading past the buffer.
  return IncludeTrailingBackslash(std::string(buffer, n <= MAX_PATH ? n : 0));
}

}  // namespace

const std::string& SystemFolderPath() {
  static const std::string path = FolderFromApi(GetSystemDirectoryA);
  return path;
}

const std::string& TempFolderPath() {
  // If AnsiPathOf throws, the static stays uninitialised and the next call tries again.
  static const std::string path = IncludeTrailingBackslash(AnsiPathOf(WideTempFolder(), "temporary folder"));
  return path;
}

std::vector<DirEntry> Win32FileSystem::List(const std::string& folder, const std::string& mask) {
  std::vector<DirEntry> entries;
  SetFileApisToANSI();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + mask).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

bool Win32FileSystem::Attributes(const std::string& path, uint32_t& attributes) {
  SetFileApisToANSI();
  DWORD a = GetFileAttributesA(path.c_str());
  // The caller's variable is left untouched on failure.
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  attributes = a;
  return true;
}

bool Win32FileSystem::SetAttributesNormal(const std::string& path) {
  SetFileApisToANSI();
  // Replaces the settable attributes as a whole, so read-only, hidden and system are all cleared.
  return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool Win32FileSystem::CreateFolder(const std::string& path) {
  SetFileApisToANSI();
  // Makes the last level only; a missing parent or an existing folder gives false.
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool Win32FileSystem::RemoveFolder(const std::string& path) {
  SetFileApisToANSI();
  // The system removes empty folders only.
  return RemoveDirectoryA(path.c_str()) != 0;
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
  SetFileApisToANSI();
  return DeleteFileA(path.c_str()) != 0;
}

int64_t Win32FileSystem::DriveFreeSpace(char letter) {
  const char root[] = {letter, ':', '\\', 0};
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExA(root, &available, &total, &free)) return -1;
  // The space available to the calling user, which a quota can make smaller than the drive's free
  // space.
  return static_cast<int64_t>(available.QuadPart);
}

std::string Win32FileSystem::ShortPath(const std::string& path) {
  char buffer[MAX_PATH] = {};
  DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  // 0 means failure, for instance a path that does not exist; MAX_PATH or more is the size a
  // longer result would have needed.
  return (n == 0 || n >= MAX_PATH) ? "" : std::string(buffer, n);
}

bool Win32FileSystem::MovePath(const std::string& source, const std::string& destination) {
  return MoveFileA(source.c_str(), destination.c_str()) != 0;
}

std::string Win32FileSystem::CurrentFolder() { return AnsiCurrentFolder(); }

bool Win32FileSystem::SetCurrentFolder(const std::string& path) {
  return SetCurrentDirectoryA(path.c_str()) != 0;
}

bool Win32FileSystem::DelayDeleteUntilReboot(const std::string& path) {
  // Without a destination this flag asks for deletion at the next start. True means the request
  // was recorded; the file is still there until then.
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

std::string Win32FileSystem::WindowsFolder() {
  static const std::string path = FolderFromApi(GetWindowsDirectoryA);
  return path;
}

bool Win32FileSystem::CopyFileOver(const std::string& source, const std::string& destination,
                                   std::string& reason) {
  SetFileApisToANSI();
  // FALSE lets the copy replace an existing file. The error code has to be read straight after the
  // failed call, before another call changes it.
  if (CopyFileA(source.c_str(), destination.c_str(), FALSE)) return true;
  reason = SystemErrorText(GetLastError());
  return false;
}

bool Win32FileSystem::LinkFile(const std::string& existing, const std::string& link) {
  SetFileApisToANSI();
  // The system takes the new name first and the existing file second, the reverse of this method.
  // Both must be on the same volume.
  return CreateHardLinkA(link.c_str(), existing.c_str(), nullptr) != 0;
}

namespace {

// A file read through its handle, which lets other programs write, rename and delete the file
// meanwhile: a download that another program writes and removes once it has copied it
// (the URL moniker layer's cache) is read without getting in that program's way. The size is
// the file's at opening.
class Win32FileSource : public ByteSource {
 public:
  Win32FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~Win32FileSource() override { CloseHandle(file_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override {
    // Compares by subtraction because offset + n could wrap around. With a size of 100, offset 90
    // and n 20 fail, since 20 is more than the 10 left.
    if (offset > size_ || n > size_ - offset) return false;
    char* p = static_cast<char*>(out);
    while (n > 0) {
      // The offset travels with each read, so the result does not depend on where an earlier read
      // stopped.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      // ReadFile counts in 32 bits, so large reads go in pieces of at most 1 GiB.
      const DWORD piece = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      DWORD read = 0;
      // Reading nothing means the file has become shorter since it was opened; without this test
      // the loop would never end. The output may be partly filled by then.
      if (!::ReadFile(file_, p, piece, &read, &at) || read == 0) return false;
      p += read;
      offset += read;
      n -= read;
    }
    return true;
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> Win32FileSystem::OpenForReading(const std::string& path) {
  SetFileApisToANSI();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  // No source owns the handle yet, so it has to be closed here on failure.
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32FileSource>(file, static_cast<uint64_t>(size.QuadPart));
}

// Empties an existing file. The caller closes the stream.
std::FILE* Win32FileSystem::CreateForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

namespace {

// A file handle that others may read while it is written (a download in progress).
class Win32OutputFile : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE file) : file_(file) {}
  ~Win32OutputFile() override { CloseHandle(file_); }
  bool Truncate(uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // Leaves the file pointer at the new end, so the next Write continues there. A size beyond the
    // present end makes the file longer.
    return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
  }
  bool Write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      // A failure can leave earlier pieces already in the file.
      if (!::WriteFile(file_, p, piece, &written, nullptr) || written == 0) return false;
      p += written;
      size -= written;
    }
    return true;
  }
  uint64_t Size() override {
    LARGE_INTEGER size;
    // A failed query reads the same as an empty file.
    return GetFileSizeEx(file_, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }

 private:
  HANDLE file_;
};

}  // namespace

std::unique_ptr<OutputFile> Win32FileSystem::OpenForUpdate(const std::string& path) {
  // OPEN_ALWAYS keeps the contents of an existing file and creates a missing one.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER zero{};
  // Writing goes on after what is there: in a file of 500 bytes the first Write lands at offset
  // 500.
  SetFilePointerEx(file, zero, nullptr, FILE_END);
  return std::make_unique<Win32OutputFile>(file);
}

bool Win32FileSystem::MoveFileTo(const std::string& source, const std::string& destination) {
  // Across drives the system copies and deletes; an existing destination is never replaced.
  return MoveFileExA(source.c_str(), destination.c_str(), MOVEFILE_COPY_ALLOWED) != 0;
}

bool Win32FileSystem::ReadFile(const std::string& path, std::string& contents) {
  return ReadWholeFile(path, contents);
}

bool Win32FileSystem::WriteFile(const std::string& path, std::string_view contents) {
  return WriteWholeFile(path, contents);
}

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

std::string Win32FileSystem::CreateTempFile(const std::string& folder, const std::string& prefix) {
  char buffer[MAX_PATH + 1] = {};
  // With 0 as the number the system picks an unused name and creates the empty file, which is then
  // the caller's to delete. It uses at most three characters of the prefix.
  if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, buffer) == 0) return "";
  return buffer;
}

std::string Win32FileSystem::ReadIniString(const std::string& file, const std::string& section,
                                           const std::string& key) {
  char buffer[MAX_PATH] = {};
  // A missing file, section or key gives the same empty string as an empty value. Longer values
  // are cut to MAX_PATH - 1 characters. A file name without a path is looked for in the Windows
  // folder.
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, MAX_PATH, file.c_str());
  return std::string(buffer, n < MAX_PATH ? n : MAX_PATH - 1);
}

}  // namespace setup
