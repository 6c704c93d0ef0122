// How the paths the system gives in their wide (UTF-16) form meet the stub's 8-bit texts in
// the system's ANSI code page. The Windows build converts with the system's code page and
// asks the file system for short names; native tests use a fake.
#pragma once
#include <string>

namespace setup {

class PathCodePage {
 public:
  virtual ~PathCodePage() = default;
  // `wide` converted to the ANSI code page (characters it lacks come out as the system's
  // replacement); true only when converting the result back gives `wide` unchanged.
  virtual bool ToAnsi(const std::u16string& wide, std::string& ansi) = 0;
  // The short (8.3) form of an existing path, as the system gives it. Where short names are
  // switched off the system answers with the long form. False with the system's reason when
  // it gives no answer (the path does not exist, for example).
  virtual bool ShortForm(const std::u16string& wide, std::u16string& short_form, std::string& reason) = 0;
  // The number of the ANSI code page, for messages.
  virtual unsigned CodePage() = 0;
};

}  // namespace setup
