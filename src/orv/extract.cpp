/*
 * Unpacks an archive into an output target, checking names and methods before the first write.
 * Extract wraps ExtractAll and turns its exceptions into false and a message. ExtractAll makes
 * folders and empty files first, then decodes each packed folder as one continuous stream whose
 * bytes are dealt out to the entries in archive order, and at the end finishes the folders.
 * Progress is reported along the way and can cancel the run.
 */
#include "extract.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "crc32.hpp"
#include "parallel_lzma2.hpp"
#include "read_ahead.hpp"

namespace orv {

// Converts UTF-16 to UTF-8, joining surrogate pairs and replacing a lone surrogate with U+FFFD, so
// damaged names still give valid UTF-8. D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600,
// which takes four bytes.
std::string Utf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Compares the part before the first dot, less trailing spaces and in capitals, so "nul .txt" is
// caught as NUL.
bool IsReservedDeviceName(const std::u16string& part) {
  // CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension: Windows would open the device.
  std::u16string base = part.substr(0, part.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  std::string up;
  for (char16_t c : base) {
    if (c > 0x7F) return false;
    up += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (up == "CON" || up == "PRN" || up == "AUX" || up == "NUL" || up == "CONIN$" || up == "CONOUT$") return true;
  if (up.size() == 4 && (up.compare(0, 3, "COM") == 0 || up.compare(0, 3, "LPT") == 0) && up[3] >= '1' && up[3] <= '9')
    return true;
  return false;
}

}  // namespace

// Refuses a doubtful name by throwing instead of repairing it; only empty and "." parts are
// dropped, and both kinds of slash become "/".
std::u16string SafeRelativePath(const std::u16string& stored) {
  auto refuse = [&](const char* why) -> void {
    Fail(std::string("unsafe entry path refused (") + why + "): " + Utf8(stored));
  };
  if (stored.empty()) refuse("empty name");
  if (stored[0] == u'/' || stored[0] == u'\\') refuse("absolute or UNC path");
  if (stored.size() >= 2 && stored[1] == u':') refuse("drive prefix");
  std::u16string out;
  size_t i = 0;
  // Running to i == size handles the last part and a trailing separator. "a//./b\" yields a,
  // empty, ".", b and empty, and comes out as "a/b".
  while (i <= stored.size()) {
    size_t j = i;
    while (j < stored.size() && stored[j] != u'/' && stored[j] != u'\\') j++;
    std::u16string part = stored.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") refuse("climbs out of the destination");
    for (char16_t c : part) {
      if (c < 0x20) refuse("control character");
      if (c == u':') refuse("colon (drive or alternate stream)");
    }
    // Windows drops trailing dots and spaces: "..." or ".. " would name the parent.
    if (std::all_of(part.begin(), part.end(), [](char16_t c) { return c == u'.' || c == u' '; }))
      refuse("name of dots and spaces");
    if (IsReservedDeviceName(part)) refuse("device name");
    if (!out.empty()) out += u'/';
    out += part;
  }
  // Names such as "./" have parts but leave nothing.
  if (out.empty()) refuse("empty name");
  return out;
}

namespace {

constexpr size_t kChunk = 1 << 20;

// Empty for a name at the top level, which tells make_parent there is nothing to create.
std::u16string Parent(const std::u16string& rel) {
  size_t k = rel.rfind(u'/');
  return k == std::u16string::npos ? std::u16string() : rel.substr(0, k);
}

}  // namespace

void ExtractAll(ByteSource& source, OutputTarget& target, const Limits& limits) {
  Archive archive;
  archive.Open(source, limits);
  const auto& entries = archive.Entries();
  const auto& streams = archive.Streams();

  // Check every name before anything is written.
  std::vector<std::u16string> paths(entries.size());
  uint64_t total = 0;
  for (size_t i = 0; i < entries.size(); i++) {
    if (entries[i].is_anti) continue;
    paths[i] = SafeRelativePath(entries[i].name);
    if (entries[i].has_stream) total += entries[i].size;
  }
  // Methods are checked before writing, too.
  for (size_t f = 0; f < streams.folders.size(); f++)
    for (auto& c : streams.folders[f].coders) CheckMethodSupported(c.method);

  uint64_t done = 0;
  std::u16string last;
  auto progress = [&](const std::u16string& rel) {
    last = rel;
    // A false from Progress throws here, so a cancel during a file passes through the handler that
    // discards it.
    if (!target.Progress(rel, done, total)) Fail("extraction cancelled");
  };
  auto make_parent = [&](const std::u16string& rel) {
    std::u16string parent = Parent(rel);
    if (!parent.empty()) target.MakeFolder(parent);
  };

  // Folders and empty files first (in archive order).
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry& e = entries[i];
    if (e.is_anti || e.has_stream) continue;
    progress(paths[i]);
    if (e.is_dir) {
      target.MakeFolder(paths[i]);
    } else {
      make_parent(paths[i]);
      auto file = target.CreateFile(paths[i], e);
      file->Finish(e);
    }
  }

  // Then the streams, folder by folder.
  std::vector<size_t> stream_entries;
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i].has_stream) stream_entries.push_back(i);
  std::vector<uint8_t> buffer(kChunk);
  // Substreams are paired with entries by position: the n-th one belongs to the n-th entry with a
  // stream, and `next` runs on across folders to keep that pairing.
  size_t next = 0;
  for (size_t f = 0; f < streams.folders.size(); f++) {
    uint32_t count = streams.num_substreams[f];
    // A folder without files is not opened, so its data is never decoded.
    if (count == 0) continue;
    auto stream = archive.OpenFolder(f);
    const Folder& folder = streams.folders[f];
    // A large folder decodes on a thread of its own, ahead of the checks and writes here;
    // not where one thread is all we may use, nor where its blocks decode on several already.
    if (limits.threads != 1 && folder.UnpackSize() > 2 * kChunk && !dynamic_cast<ParallelLzma2Stream*>(stream.get()))
      stream = ReadAhead(std::move(stream));
    // The folder's CRC covers the bytes of its files together, so it runs on across the loop and
    // is compared only after the last file, when those files are already finished.
    bool check_folder = folder.crc_defined && count > 1;
    uint32_t folder_crc = 0xFFFFFFFFu;
    for (uint32_t k = 0; k < count; k++, next++) {
      if (next >= stream_entries.size()) Fail("archive header is damaged");
      size_t idx = stream_entries[next];
      const Entry& e = entries[idx];
      const std::u16string& rel = paths[idx];
      progress(rel);
      make_parent(rel);
      auto file = target.CreateFile(rel, e);
      try {
        uint64_t left = e.size;
        uint32_t crc = 0xFFFFFFFFu;
        while (left > 0) {
          // No more is requested than the file has left, so the stream stands at the next file's
          // first byte when this one ends.
          size_t want = size_t(std::min<uint64_t>(left, kChunk));
          size_t got = ReadFull(*stream, buffer.data(), want);
          if (got != want) Fail("unexpected end of data in " + Utf8(e.name));
          crc = Crc32Update(crc, buffer.data(), got);
          if (check_folder) folder_crc = Crc32Update(folder_crc, buffer.data(), got);
          file->Write(buffer.data(), got);
          left -= got;
          done += got;
          progress(rel);
        }
        // Tested before Finish, so a mismatch goes to Discard instead.
        if (e.crc_defined && (crc ^ 0xFFFFFFFFu) != e.crc) Fail("CRC mismatch in " + Utf8(e.name));
        file->Finish(e);
      } catch (...) {
        // The exception goes on to the caller: files finished earlier stay finished, and the rest
        // are not started.
        file->Discard();
        throw;
      }
    }
    if (check_folder && (folder_crc ^ 0xFFFFFFFFu) != folder.crc) Fail("CRC mismatch in packed data");
  }
  progress(std::u16string(last));

  // Folder times and attributes last, so that writing files below does not change them.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i].is_dir && !entries[i].is_anti) target.FinishFolder(paths[i], entries[i]);
}

// bad_alloc derives from std::exception and so must be caught first. `error` may be null, and it
// is left untouched on success.
bool Extract(ByteSource& source, OutputTarget& target, std::string* error, const Limits& limits) {
  try {
    ExtractAll(source, target, limits);
    return true;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory (the archive's dictionary is too large for this process)";
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown failure";
  }
  return false;
}

}  // namespace orv
