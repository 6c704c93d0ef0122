/*
 * Asks Windows for paths in UTF-16 and converts between that form and the ANSI code page. Most
 * queries go through AskWide, which grows its buffer to the length reported; the module path needs
 * its own loop. AnsiPathOf hands a path to AnsiSystemPath along with the one shared
 * Win32PathCodePage, which supplies the checked conversion and the short form. A wide query that
 * fails yields an empty string.
 */
#include "system_path_win.hpp"

#include <shlobj.h>

#include <vector>

#include "support/system_path.hpp"
#include "system_error_win.hpp"

namespace setup {

namespace {

// Works because wchar_t is 16 bits on Windows; the pointer is valid only while `text` lives
// unchanged.
const wchar_t* AsWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A wide query that reports the length it needs when the buffer is too small.
template <typename Query>
std::u16string AskWide(Query query) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = query(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return u"";
    // Success returns the length without the terminator, a short buffer the size needed with it. A
    // 300-character path first gives 301 against 261, so the buffer becomes 302 and the next call
    // returns 300.
    if (n < buffer.size()) return WideText(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return u"";
}

// An empty path stays empty, so a failed query cannot turn into the root "\".
std::u16string WithBackslash(std::u16string path) {
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path;
}

}  // namespace

// Use `ansi` only after true: on false it may hold the lossy conversion.
bool Win32PathCodePage::ToAnsi(const std::u16string& wide, std::string& ansi) {
  ansi.clear();
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, AsWide(wide), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  ansi.resize(bytes);
  WideCharToMultiByte(CP_ACP, 0, AsWide(wide), length, ansi.data(), bytes, nullptr, nullptr);
  // What the code page lacks came out as "?" or as a look-alike ("L" for "Ł"): converting
  // back shows it.
  const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
  // Compares UTF-16 units, not bytes, since a double-byte code page may need more bytes than
  // characters.
  if (chars != length) return false;
  std::vector<wchar_t> back(chars);
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, back.data(), chars);
  return std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(back.data()), wide.data(), chars) == 0;
}

bool Win32PathCodePage::ShortForm(const std::u16string& wide, std::u16string& short_form, std::string& reason) {
  const std::u16string result = AskWide([&](wchar_t* buffer, DWORD size) {
    return GetShortPathNameW(AsWide(wide), buffer, size);
  });
  if (result.empty()) {
    reason = SystemErrorText(GetLastError());
    return false;
  }
  short_form = result;
  return true;
}

unsigned Win32PathCodePage::CodePage() { return GetACP(); }

PathCodePage& SystemPathCodePage() {
  static Win32PathCodePage code_page;
  return code_page;
}

std::u16string WideText(const wchar_t* text, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

std::u16string WideText(const wchar_t* text) { return WideText(text, wcslen(text)); }

std::string AnsiPathOf(const std::u16string& path, const char* what) {
  return AnsiSystemPath(SystemPathCodePage(), path, what);
}

std::u16string WideModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A truncated result returns the full buffer size, not the length needed, hence the doubling;
    // a failure returns 0 and ends the loop with "".
    if (n < buffer.size()) return WideText(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string WideTempFolder() {
  const std::u16string temp = WithBackslash(AskWide([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); }));
  // Its short form needs it to exist; the ANSI file API could not create it under a name
  // the code page lacks.
  if (!temp.empty() && GetFileAttributesW(AsWide(temp)) == INVALID_FILE_ATTRIBUTES)
    SHCreateDirectoryExW(nullptr, AsWide(temp.substr(0, temp.size() - 1)), nullptr);
  return temp;
}

std::u16string WideCurrentFolder() {
  return WithBackslash(AskWide([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }));
}

std::string AnsiCurrentFolder() {
  try {
    const std::u16string folder = WideCurrentFolder();
    return folder.empty() ? "" : AnsiPathOf(folder, "current folder");
  } catch (const UnusablePathError&) {
    return "";
  }
}

}  // namespace setup
