/*
 * Turns wide paths into ANSI text or throws an error that names the path and the reason. Convert
 * tries the path itself, then its short form, then recurses on the parent, and reports failure in
 * its result instead of throwing. The two public converters pass failures to Fail, which spells
 * the path through PathForMessage so that the message itself can be shown.
 */
#include "support/system_path.hpp"

#include "base/int_text.hpp"

namespace setup {

namespace {

struct Converted {
  bool ok = false;
  std::string ansi;
  std::string reason;  // why not, when !ok
};

// The position of the backslash before the last name of `path` (trailing backslash ignored),
// or npos when it has none with something before it.
size_t LastSeparator(const std::u16string& path, size_t end) {
  // Also keeps end - 1 from wrapping round when end is 0.
  if (end < 2) return std::u16string::npos;
  const size_t slash = path.rfind(u'\\', end - 1);
  return slash == 0 ? std::u16string::npos : slash;
}

Converted Convert(PathCodePage& code_page, const std::u16string& path) {
  Converted c;
  if (code_page.ToAnsi(path, c.ansi)) {
    c.ok = true;
    return c;
  }
  std::u16string short_form;
  std::string system_reason;
  if (code_page.ShortForm(path, short_form, system_reason)) {
    // Once a short form is obtained the result is final, converted or not; the parent is tried
    // only when ShortForm fails.
    c.ok = code_page.ToAnsi(short_form, c.ansi);
    if (!c.ok) c.reason = "the system gives it no short name (short names are switched off on its volume)";
    return c;
  }
  // Not there (yet): the part that exists in its ANSI form, the rest as named.
  const size_t end = !path.empty() && path.back() == u'\\' ? path.size() - 1 : path.size();
  const size_t slash = LastSeparator(path, end);
  std::string rest;
  // The tail keeps its leading backslash, so it can be appended directly. For C:\Ω\new\a.txt with
  // only C:\Ω existing, "\a.txt" and then "\new" are set aside and put back behind the short form
  // of C:\Ω.
  if (slash != std::u16string::npos && code_page.ToAnsi(path.substr(slash), rest)) {
    Converted parent = Convert(code_page, path.substr(0, slash));
    if (parent.ok) parent.ansi += rest;
    return parent;
  }
  c.ansi.clear();
  c.reason = "the system gives no short name for it";
  if (!system_reason.empty()) c.reason += ": " + system_reason;
  return c;
}

[[noreturn]] void Fail(PathCodePage& code_page, const std::u16string& path, std::string_view what,
                       const std::string& reason) {
  std::string message = "Cannot use the ";
  message += what;
  message += " \"" + PathForMessage(code_page, path) + "\": its name holds characters outside the system's code page (" +
             std::to_string(code_page.CodePage()) + "), and " + reason;
  // The reason may end with the system's own full stop, which must not be doubled.
  if (message.back() != '.') message += '.';
  throw UnusablePathError(message);
}

}  // namespace

std::string AnsiSystemPath(PathCodePage& code_page, const std::u16string& path, std::string_view what) {
  Converted c = Convert(code_page, path);
  if (!c.ok) Fail(code_page, path, what, c.reason);
  return c.ansi;
}

std::string AnsiFileName(PathCodePage& code_page, const std::u16string& name, std::string_view what) {
  std::string ansi;
  if (!code_page.ToAnsi(name, ansi))
    Fail(code_page, name, what, "files beside it are found by that name, so it must be renamed");
  return ansi;
}

std::string PathForMessage(PathCodePage& code_page, const std::u16string& path) {
  std::string text;
  for (size_t i = 0; i < path.size();) {
    size_t length = 1;
    // A surrogate pair is converted as one character; a lone surrogate is taken by itself. D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200, written as <U+1F600>.
    if (path[i] >= 0xD800 && path[i] <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF)
      length = 2;
    const std::u16string character = path.substr(i, length);
    std::string ansi;
    if (code_page.ToAnsi(character, ansi)) {
      text += ansi;
    } else {
      const unsigned code = length == 2 ? 0x10000u + ((path[i] - 0xD800u) << 10) + (path[i + 1] - 0xDC00u) : path[i];
      // "<U+" and at least four upper-case hexadecimal digits.
      text += "<U+" + HexText(code, 4) + ">";
    }
    i += length;
  }
  return text;
}

}  // namespace setup
