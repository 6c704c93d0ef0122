/*
 * Writes entries below one destination folder through the wide Win32 calls. The constructor turns
 * the ANSI destination into an absolute root in long-path form and creates it, and each later call
 * appends a checked relative name to that root. CreateFile hands out an object that owns the open
 * handle, takes the data in Write calls and ends with Finish or Discard. Failures to create or
 * write raise through Fail, while a time that cannot be set is ignored.
 */
#include <windows.h>

#include "file_target_win.hpp"

#include <set>

namespace orv {
namespace {

// The first call measures and the second converts. An explicit length keeps the terminator out of
// the count, and empty text returns early because the API rejects a length of zero.
std::wstring Wide(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &w[0], n);
  return w;
}

// Characters outside the code page are replaced, so the result serves only messages and progress;
// files are opened by their wide path.
std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string a(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &a[0], n, nullptr, nullptr);
  return a;
}

// Windows wchar_t is 16 bits, so surrogate pairs copy over unit by unit. The slashes must change
// because Windows does not normalise paths that begin with \\?\.
std::wstring WinRelative(const std::u16string& rel) {
  std::wstring w(rel.begin(), rel.end());
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

// The stored attributes a Windows file can take (the rest are Unix extensions or kinds).
DWORD FileAttributesOf(const Entry& e) {
  if (!e.attrib_defined) return 0;
  return e.attrib & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
}

std::string ErrorText(const std::wstring& path) {
  return " " + Ansi(path) + " (error " + std::to_string(GetLastError()) + ")";
}

// Owns the handle; INVALID_HANDLE_VALUE marks it as closed. Destruction only closes, so a partial
// file stays on disk unless Discard is called.
class WinFile : public OutFile {
 public:
  WinFile(HANDLE h, std::wstring path) : h_(h), path_(std::move(path)) {}
  ~WinFile() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  void Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      // WriteFile counts in a DWORD, so large buffers go in pieces of at most 16 MiB: 40 MiB
      // becomes 16, 16 and 8. A write of zero bytes counts as failure, or the loop would never
      // end.
      DWORD chunk = size > (1u << 24) ? (1u << 24) : DWORD(size), written = 0;
      if (!WriteFile(h_, data, chunk, &written, nullptr) || written == 0) Fail("cannot write" + ErrorText(path_));
      data += written;
      size -= written;
    }
  }
  void Finish(const Entry& e) override {
    // Set after the last Write, since a later one would move the time again, and while the handle
    // is still open.
    if (e.mtime_defined) {
      FILETIME ft;
      ft.dwLowDateTime = DWORD(e.mtime);
      ft.dwHighDateTime = DWORD(e.mtime >> 32);
      SetFileTime(h_, nullptr, nullptr, &ft);
    }
    HANDLE h = h_;
    // Cleared before the close is checked, so that a Discard or destructor after a failure does
    // not close the handle twice.
    h_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) Fail("cannot write" + ErrorText(path_));
    // The attributes were given when the file was created.
  }
  void Discard() override {
    // The file was opened without sharing, so it cannot be deleted until this handle is closed.
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    if (!DeleteFileW(path_.c_str())) {  // created read-only
      SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path_.c_str());
    }
  }

 private:
  HANDLE h_;
  std::wstring path_;
};

class WinTarget : public OutputTarget {
 public:
  WinTarget(const std::string& destination, AnsiProgress progress) : progress_(std::move(progress)) {
    std::wstring d = Wide(destination);
    if (d.empty()) d = L".";
    // Without a buffer the call returns the size including the terminator, with one the length
    // without it, hence the resize. For C:\work\out that is 12, then 11.
    DWORD n = GetFullPathNameW(d.c_str(), 0, nullptr, nullptr);
    if (n == 0) Fail("bad destination folder " + destination);
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(d.c_str(), n, &full[0], nullptr);
    full.resize(n);
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    // The long-path form lifts the 260-character limit for deep trees.
    if (full.compare(0, 4, L"\\\\?\\") == 0) {
      root_ = full;
    } else if (full.compare(0, 2, L"\\\\") == 0) {
      root_ = L"\\\\?\\UNC\\" + full.substr(2);
      // Never try to create the server or share levels.
      size_t server_end = root_.find(L'\\', 8);
      // For \\srv\share\x the root is \\?\UNC\srv\share\x: the server starts at 8, server_end is
      // 11 and share_end 17, so creation starts below the share.
      size_t share_end = server_end == std::wstring::npos ? server_end : root_.find(L'\\', server_end + 1);
      prefix_ = share_end == std::wstring::npos ? root_.size() : share_end;
    } else {
      root_ = L"\\\\?\\" + full;
    }
    // Full adds its own separator, so a drive root is kept as \\?\C: here.
    if (root_.back() == L'\\') root_.pop_back();
    MakeLevels(root_, prefix_ ? prefix_ : 4);
  }

  // Files come in the archive's order, which visits a folder many times: each folder is
  // checked or made once.
  void MakeFolder(const std::u16string& relative) override {
    if (made_.count(relative)) return;
    // The root exists since construction, so only levels below it are tried.
    MakeLevels(Full(relative), root_.size());
    made_.insert(relative);
  }

  std::unique_ptr<OutFile> CreateFile(const std::u16string& relative, const Entry& entry) override {
    std::wstring path = Full(relative);
    // A new file is created with its stored attributes: no second call to set them.
    DWORD attributes = FileAttributesOf(entry);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    // Read-only among the attributes does not hinder writing through the handle that creates the
    // file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      // A read-only, hidden or system file from an earlier run.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) Fail("cannot create" + ErrorText(path));
    return std::make_unique<WinFile>(h, path);
  }

  void FinishFolder(const std::u16string& relative, const Entry& e) override {
    if (!e.mtime_defined) return;
    std::wstring path = Full(relative);
    // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS. Call this after the folder's contents are
    // written, because adding files changes its time.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(e.mtime);
    ft.dwHighDateTime = DWORD(e.mtime >> 32);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
  }

  bool Progress(const std::u16string& relative, uint64_t done, uint64_t total) override {
    if (!progress_) return true;
    return progress_(Ansi(WinRelative(relative)), done, total);
  }

 private:
  std::wstring Full(const std::u16string& relative) const { return root_ + L"\\" + WinRelative(relative); }

  // Creates every missing level of `path` after its first `keep` characters.
  static void MakeLevels(const std::wstring& path, size_t keep) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    // With a\b below the root, this creates a, then a\b; the end of the path counts as a
    // separator.
    for (size_t i = keep; i <= path.size(); i++) {
      if (i != path.size() && path[i] != L'\\') continue;
      std::wstring level = path.substr(0, i);
      if (level.size() <= keep || level.back() == L':') continue;
      if (!CreateDirectoryW(level.c_str(), nullptr)) {
        // Saved first, because the attribute query may overwrite it. An existing folder is
        // accepted, a file of the same name is not.
        DWORD err = GetLastError();
        DWORD at = GetFileAttributesW(level.c_str());
        if (err != ERROR_ALREADY_EXISTS || at == INVALID_FILE_ATTRIBUTES || !(at & FILE_ATTRIBUTE_DIRECTORY))
          Fail("cannot create folder " + Ansi(level) + " (error " + std::to_string(err) + ")");
      }
    }
  }

  AnsiProgress progress_;
  std::set<std::u16string> made_;
  std::wstring root_;
  // Length of the root up to the end of the share; 0 for other forms, where creation starts after
  // the 4 characters of \\?\.
  size_t prefix_ = 0;
};

}  // namespace

std::unique_ptr<OutputTarget> MakeWindowsTarget(const std::string& destination_ansi, AnsiProgress progress) {
  return std::make_unique<WinTarget>(destination_ansi, std::move(progress));
}

}  // namespace orv
