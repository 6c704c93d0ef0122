// Extraction of a whole archive below a destination, through an OutputTarget that the
// platform supplies (POSIX files on the host, the wide Win32 file API on Windows).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "archive.hpp"

namespace orv {

class OutFile {
 public:
  virtual ~OutFile() = default;
  virtual void Write(const uint8_t* data, size_t size) = 0;          // raises ArchiveError
  virtual void Finish(const Entry& entry) = 0;                        // close, set time and attributes
  virtual void Discard() = 0;                                         // close and delete (after a failure)
};

class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  // `relative` is a checked relative path: components joined with '/', none empty, ".",
  // ".." or carrying a drive, a colon or a control character.
  virtual void MakeFolder(const std::u16string& relative) = 0;
  // Creates (or replaces) the file of `entry`; its parents exist. A target that can give the
  // entry's attributes at creation does so, sparing a call in Finish.
  virtual std::unique_ptr<OutFile> CreateFile(const std::u16string& relative, const Entry& entry) = 0;
  virtual void FinishFolder(const std::u16string& relative, const Entry& entry) {}
  // Progress: the entry being written and bytes done / total; false stops the extraction.
  virtual bool Progress(const std::u16string& relative, uint64_t done, uint64_t total) { return true; }
};

// The checked relative form of a stored name ("a/b/c"), or raises ArchiveError for a name
// that is absolute, carries a drive or UNC prefix, climbs with "..", or is otherwise unsafe.
std::u16string SafeRelativePath(const std::u16string& stored);

// Extracts every entry; raises ArchiveError (with the reason) on any failure or cancel.
void ExtractAll(ByteSource& source, OutputTarget& target, const Limits& limits = Limits());

// Same, catching the error: true on success, else false with the reason in `error`.
bool Extract(ByteSource& source, OutputTarget& target, std::string* error, const Limits& limits = Limits());

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf8(const std::u16string& text);

}  // namespace orv
