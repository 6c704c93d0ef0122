/*
 * Parses the headers of a 7z container and builds the decoder chains that unpack its folders.
 * Archive::Open checks the 32-byte start header, loads the header it points to and, while that one
 * is itself packed, unpacks it through the same OpenFolderStream that serves file data. The
 * section readers share one Reader and must run in stored order, filling StreamsInfo first and the
 * entry list last, because entries take their sizes and CRCs from the substream tables. Format
 * errors leave by exception through Fail or Damaged. The archive keeps only a pointer to its
 * source, so the source must outlive it.
 */
#include "archive.hpp"

#include <algorithm>
#include <cstring>

#include "bzip2_decoder.hpp"
#include "crc32.hpp"
#include "deflate_decoder.hpp"
#include "filters.hpp"
#include "lzma_decoder.hpp"
#include "parallel_lzma2.hpp"
#include "ppmd_decoder.hpp"

namespace orv {
namespace {

// The ids are numbered by position and are part of the 7z format: counting from kEnd = 0,
// kEncodedHeader comes out as 23 (0x17). Adding or moving a name in the middle would shift the ids
// after it.
enum : uint8_t {
  kEnd = 0, kHeader, kArchiveProperties, kAdditionalStreamsInfo, kMainStreamsInfo, kFilesInfo,
  kPackInfo, kUnpackInfo, kSubStreamsInfo, kSize, kCRC, kFolder, kCodersUnpackSize, kNumUnpackStream,
  kEmptyStream, kEmptyFile, kAnti, kName, kCTime, kATime, kMTime, kWinAttributes, kComment,
  kEncodedHeader, kStartPos, kDummy
};

const uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// Bounds both the coders of a folder and the sum of their inputs, which also bounds the recursion
// in OpenFolderStream.
constexpr uint32_t kMaxCoders = 64;
// An Entry takes far more memory than the few header bytes that announce it, so the count has a
// fixed cap besides the check in Count.
constexpr uint32_t kMaxEntries = 1u << 22;

[[noreturn]] void Damaged() { Fail("archive header is damaged"); }

// A cursor over header bytes that it does not own; the buffer must outlive it. Reads compare
// against what is left before moving and throw when short, so the callers parse without testing
// for the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  size_t Left() const { return size_t(end_ - p_); }
  uint8_t Byte() {
    if (p_ == end_) Damaged();
    return *p_++;
  }
  const uint8_t* Bytes(size_t n) {
    if (n > Left()) Damaged();
    const uint8_t* r = p_;
    p_ += n;
    return r;
  }
  uint32_t U32() { return Get32(Bytes(4)); }
  uint64_t U64() { return Get64(Bytes(8)); }
  // The leading one bits of the first byte tell how many bytes follow, lowest first; the bits
  // after the first zero bit are the top of the value. Bytes 81 02: bit 0x80 is set, so 02 becomes
  // the low byte; bit 0x40 is clear, so 0x81 & 0x3F = 1 goes in at bit 8, giving 0x102 = 258. A
  // first byte of FF means eight full bytes follow.
  uint64_t Number() {
    uint8_t first = Byte();
    uint8_t mask = 0x80;
    uint64_t value = 0;
    for (int i = 0; i < 8; i++) {
      if ((first & mask) == 0) {
        uint64_t high = first & (mask - 1u);
        value |= high << (8 * i);
        return value;
      }
      value |= uint64_t(Byte()) << (8 * i);
      mask >>= 1;
    }
    return value;
  }
  // A count of items that each need at least `per_item` header bytes (so that a hostile
  // count cannot make us allocate more than the header's size).
  uint32_t Count(size_t per_item = 1) {
    uint64_t n = Number();
    // The bound is loose by one item: with 10 bytes left and 3 per item, up to 4 pass. It only
    // limits allocation; the reads that follow find the exact end.
    if (n > Left() / (per_item ? per_item : 1) + 1 || n > 0x7FFFFFFF) Damaged();
    return uint32_t(n);
  }
  uint32_t Small(uint32_t max) {
    uint64_t n = Number();
    if (n > max) Damaged();
    return uint32_t(n);
  }
  void Skip(uint64_t n) {
    if (n > Left()) Damaged();
    p_ += n;
  }
  void Expect(uint8_t id) {
    if (Number() != id) Damaged();
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Bits come highest first, and a byte is fetched only when the mask has run out, so n bits consume
// n / 8 bytes rounded up, and none when n is 0.
std::vector<bool> ReadBits(Reader& r, size_t n) {
  std::vector<bool> v(n);
  uint8_t mask = 0, byte = 0;
  for (size_t i = 0; i < n; i++) {
    if (mask == 0) {
      byte = r.Byte();
      mask = 0x80;
    }
    v[i] = (byte & mask) != 0;
    mask >>= 1;
  }
  return v;
}

// A nonzero first byte stands for "all defined", and no bitmap follows it.
std::vector<bool> ReadDefined(Reader& r, size_t n) {
  uint8_t all = r.Byte();
  if (all) return std::vector<bool>(n, true);
  return ReadBits(r, n);
}

// Only defined items have four stored bytes. The others keep 0 in crcs, so that both vectors stay
// indexed by item.
void ReadDigests(Reader& r, size_t n, std::vector<bool>& defined, std::vector<uint32_t>& crcs) {
  defined = ReadDefined(r, n);
  crcs.assign(n, 0);
  for (size_t i = 0; i < n; i++)
    if (defined[i]) crcs[i] = r.U32();
}

void ReadPackInfo(Reader& r, StreamsInfo& s) {
  s.pack_pos = r.Number();
  uint32_t n = r.Count();
  s.pack_sizes.assign(n, 0);
  for (;;) {
    uint64_t id = r.Number();
    if (id == kEnd) break;
    if (id == kSize) {
      for (auto& v : s.pack_sizes) v = r.Number();
    } else if (id == kCRC) {
      // These CRCs are parsed only to move the reader past them; the values are dropped.
      std::vector<bool> d;
      std::vector<uint32_t> c;
      ReadDigests(r, n, d, c);
    } else {
      Damaged();
    }
  }
}

// Reads the coders, the pairs that join them and the inputs fed by pack streams. A coder has one
// output, so output indexes are coder indexes, and N coders need N - 1 pairs, which leaves one
// output free as the folder's result. A BCJ2 folder with three further single-input coders has 4 +
// 1 + 1 + 1 = 7 inputs, 3 pairs and so 4 packed inputs.
void ReadFolder(Reader& r, Folder& f) {
  uint32_t num_coders = r.Small(kMaxCoders);
  if (num_coders == 0) Damaged();
  uint32_t total_in = 0;
  f.coders.resize(num_coders);
  for (auto& c : f.coders) {
    uint8_t flags = r.Byte();
    if (flags & 0xC0) Fail("archive uses an unsupported coder layout");
    // The low four bits give the length of the method id; 0x10 announces explicit stream counts
    // and 0x20 a property block. Without 0x10 the coder keeps its default of one input.
    unsigned id_size = flags & 0x0F;
    const uint8_t* id = r.Bytes(id_size);
    c.method.assign(id, id + id_size);
    if (flags & 0x10) {
      c.num_in = r.Small(kMaxCoders);
      if (c.num_in == 0) Damaged();
      // One output per coder is what lets the rest of the code use a coder's index as its output
      // index.
      if (r.Number() != 1) Fail("archive uses an unsupported coder layout");
    }
    if (flags & 0x20) {
      uint64_t n = r.Number();
      if (n > r.Left()) Damaged();
      const uint8_t* p = r.Bytes(size_t(n));
      c.props.assign(p, p + n);
    }
    c.first_in = total_in;
    total_in += c.num_in;
    if (total_in > kMaxCoders) Damaged();
  }
  uint32_t num_bind = num_coders - 1;
  if (total_in == 0 || total_in < num_bind) Damaged();
  std::vector<bool> in_used(total_in, false), out_used(num_coders, false);
  for (uint32_t i = 0; i < num_bind; i++) {
    uint32_t in = r.Small(total_in - 1), out = r.Small(num_coders - 1);
    // An input takes one feeder and an output feeds one input. Without this check two coders could
    // claim the same stream.
    if (in_used[in] || out_used[out]) Damaged();
    in_used[in] = out_used[out] = true;
    f.bind_pairs.emplace_back(in, out);
  }
  if (total_in < num_bind) Damaged();
  uint32_t num_packed = total_in - num_bind;
  // A single packed input is not stored in the header, since it must be the one input that no pair
  // has bound. Several are listed, because their order decides which pack stream feeds which
  // input.
  if (num_packed == 1) {
    for (uint32_t i = 0; i < total_in; i++)
      if (!in_used[i]) {
        f.packed.push_back(i);
        break;
      }
    if (f.packed.empty()) Damaged();
  } else {
    for (uint32_t i = 0; i < num_packed; i++) {
      uint32_t in = r.Small(total_in - 1);
      if (in_used[in]) Damaged();
      // Marking the input here refuses a later duplicate, so once the list is read no input is
      // left without a feeder.
      in_used[in] = true;
      f.packed.push_back(in);
    }
  }
  // The main output is the one not bound to any input.
  uint32_t unbound = 0, count = 0;
  for (uint32_t i = 0; i < num_coders; i++)
    if (!out_used[i]) {
      unbound = i;
      count++;
    }
  if (count != 1) Damaged();
  f.main_coder = unbound;
}

void ReadUnpackInfo(Reader& r, StreamsInfo& s) {
  r.Expect(kFolder);
  // A folder needs at least three bytes: a coder count, a flag byte and, later in the section, one
  // unpack size.
  uint32_t n = r.Count(3);
  if (r.Byte() != 0) Fail("archive uses external folder data");
  s.folders.resize(n);
  for (auto& f : s.folders) ReadFolder(r, f);
  r.Expect(kCodersUnpackSize);
  // The sizes come after all the folders, one for each coder in folder order, so the coder counts
  // must be known by now.
  for (auto& f : s.folders) {
    f.unpack_sizes.resize(f.coders.size());
    for (auto& u : f.unpack_sizes) u = r.Number();
  }
  for (;;) {
    uint64_t id = r.Number();
    if (id == kEnd) break;
    if (id == kCRC) {
      std::vector<bool> d;
      std::vector<uint32_t> c;
      ReadDigests(r, n, d, c);
      // This CRC covers the folder's whole output, unlike the substream CRCs read later.
      for (uint32_t i = 0; i < n; i++) {
        s.folders[i].crc_defined = d[i];
        s.folders[i].crc = c[i];
      }
    } else {
      Damaged();
    }
  }
}

// Cuts the folders' outputs into the streams of single files. Without stored counts a folder holds
// one. The sub_ vectors are flat and in folder order, so a folder's first substream is found by
// adding up the counts before it.
void ReadSubStreamsInfo(Reader& r, StreamsInfo& s) {
  size_t nf = s.folders.size();
  s.num_substreams.assign(nf, 1);
  uint64_t id = r.Number();
  uint64_t total = nf;
  if (id == kNumUnpackStream) {
    total = 0;
    for (auto& n : s.num_substreams) {
      n = r.Count();
      total += n;
      if (total > 0x7FFFFFFF) Damaged();
    }
    id = r.Number();
  }
  bool have_sizes = id == kSize;
  // Sizes: all but the last of each folder are stored.
  for (size_t i = 0; i < nf; i++) {
    uint32_t n = s.num_substreams[i];
    if (n == 0) continue;
    // Several substreams cannot be told apart without stored sizes, while a single one simply
    // takes the folder's size.
    if (n > 1 && !have_sizes) Damaged();
    // A stored size takes at least one byte, so an impossible count is refused before the loop
    // grows sub_sizes.
    if (n - 1 > r.Left()) Damaged();
    uint64_t sum = 0, folder_size = s.folders[i].UnpackSize();
    for (uint32_t k = 0; k + 1 < n; k++) {
      uint64_t v = r.Number();
      // Comparing with the remainder keeps sum at or below folder_size, so the subtractions cannot
      // wrap. In a folder of 100 bytes with three substreams, stored sizes 30 and 50 leave 20 for
      // the last.
      if (v > folder_size - sum) Damaged();
      sum += v;
      s.sub_sizes.push_back(v);
    }
    s.sub_sizes.push_back(folder_size - sum);
  }
  if (have_sizes) id = r.Number();
  // CRCs: folders with one substream and a folder CRC reuse it.
  s.sub_crc_defined.assign(s.sub_sizes.size(), false);
  s.sub_crcs.assign(s.sub_sizes.size(), 0);
  size_t missing = 0;
  for (size_t i = 0; i < nf; i++) {
    uint32_t n = s.num_substreams[i];
    // Counts the digests that a CRC list must hold: those of the substreams whose CRC the folder
    // does not already give.
    if (!(n == 1 && s.folders[i].crc_defined)) missing += n;
  }
  for (;;) {
    if (id == kEnd) break;
    if (id == kCRC) {
      std::vector<bool> d;
      std::vector<uint32_t> c;
      ReadDigests(r, missing, d, c);
      // k walks all substreams, j only those whose digest is in the list. With a first folder that
      // has its own CRC and a second with two substreams, k runs 0, 1, 2 while j runs 0, 1 for the
      // second folder.
      size_t k = 0, j = 0;
      for (size_t i = 0; i < nf; i++) {
        uint32_t n = s.num_substreams[i];
        if (n == 1 && s.folders[i].crc_defined) {
          s.sub_crc_defined[k] = true;
          s.sub_crcs[k] = s.folders[i].crc;
          k++;
        } else {
          for (uint32_t m = 0; m < n; m++, k++, j++) {
            s.sub_crc_defined[k] = d[j];
            s.sub_crcs[k] = c[j];
          }
        }
      }
    } else {
      Damaged();
    }
    id = r.Number();
  }
  // Without a CRC list, single-stream folders still carry their folder CRC.
  size_t k = 0;
  for (size_t i = 0; i < nf; i++) {
    uint32_t n = s.num_substreams[i];
    if (n == 1 && s.folders[i].crc_defined && !s.sub_crc_defined[k]) {
      s.sub_crc_defined[k] = true;
      s.sub_crcs[k] = s.folders[i].crc;
    }
    k += n;
  }
}

// The sections are optional but their order is fixed, and an id out of turn ends as damage at the
// kEnd test. The second half needs all sections read: it turns pack sizes into absolute offsets
// and gives each folder its run of pack streams.
void ReadStreamsInfo(Reader& r, StreamsInfo& s, uint64_t source_size) {
  uint64_t id = r.Number();
  if (id == kPackInfo) {
    ReadPackInfo(r, s);
    id = r.Number();
  }
  if (id == kUnpackInfo) {
    ReadUnpackInfo(r, s);
    id = r.Number();
  }
  bool have_sub = false;
  if (id == kSubStreamsInfo) {
    ReadSubStreamsInfo(r, s);
    have_sub = true;
    id = r.Number();
  }
  if (id != kEnd) Damaged();
  // With no substream section, a folder is one stream with the folder's own size and CRC.
  if (!have_sub) {
    s.num_substreams.assign(s.folders.size(), 1);
    for (auto& f : s.folders) {
      s.sub_sizes.push_back(f.UnpackSize());
      s.sub_crc_defined.push_back(f.crc_defined);
      s.sub_crcs.push_back(f.crc);
    }
  }
  // Pack stream positions, and their assignment to folders.
  uint64_t pos = 32;
  // pack_pos counts from the end of the 32-byte start header. Bounding it before the addition
  // keeps pos from wrapping.
  if (s.pack_pos > source_size) Fail("archive is truncated");
  pos += s.pack_pos;
  for (uint64_t size : s.pack_sizes) {
    s.pack_offsets.push_back(pos);
    // Testing size alone first keeps source_size - size from wrapping. With pack_pos 0, sizes 100
    // and 50 get the offsets 32 and 132.
    if (size > source_size || pos > source_size - size) Fail("archive is truncated");
    pos += size;
  }
  uint32_t next = 0;
  for (auto& f : s.folders) {
    f.first_pack = next;
    // next never exceeds the number of pack streams, because this test ran before each addition,
    // so the subtraction cannot wrap.
    if (f.packed.size() > s.pack_sizes.size() - next) Damaged();
    next += uint32_t(f.packed.size());
  }
}

// Reads 16-bit units up to a zero unit, which is consumed but not stored. A name without its
// terminator runs into the end of the property and is reported as damage.
std::u16string ReadName(Reader& r) {
  std::u16string name;
  for (;;) {
    uint16_t c = Get16(r.Bytes(2));
    if (c == 0) return name;
    name.push_back(char16_t(c));
  }
}

// Gathers the properties per entry first, then pairs entries with substreams in one pass at the
// end, because properties such as names and attributes may come in a varying order. The tables of
// `s` must be complete before the call.
void ReadFilesInfo(Reader& r, std::vector<Entry>& entries, const StreamsInfo& s) {
  uint32_t n = r.Count(2);
  if (n > kMaxEntries) Fail("archive lists too many entries");
  entries.resize(n);
  std::vector<bool> empty_stream(n, false), empty_file, anti;
  uint32_t num_empty = 0;
  bool have_names = false;
  for (;;) {
    uint64_t type = r.Number();
    if (type == kEnd) break;
    uint64_t size = r.Number();
    if (size > r.Left()) Damaged();
    // The property gets a reader of its own: its body cannot run into the next property, and
    // unread or unknown content is passed over by its size.
    Reader p(r.Bytes(size_t(size)), size_t(size));
    switch (type) {
      case kEmptyStream:
        // The kEmptyFile and kAnti bitmaps have one bit for each entry without a stream, not for
        // each entry, so this property has to come before them. If they are absent, streamless
        // entries count as directories and not as anti items.
        empty_stream = ReadBits(p, n);
        num_empty = uint32_t(std::count(empty_stream.begin(), empty_stream.end(), true));
        empty_file.assign(num_empty, false);
        anti.assign(num_empty, false);
        break;
      case kEmptyFile:
        empty_file = ReadBits(p, num_empty);
        break;
      case kAnti:
        anti = ReadBits(p, num_empty);
        break;
      case kName:
        if (p.Byte() != 0) Fail("archive uses external file names");
        for (auto& e : entries) e.name = ReadName(p);
        have_names = true;
        break;
      case kMTime: {
        // Values are stored only for the entries marked as defined, one after another, so the
        // bitmap must be read in full first.
        auto d = ReadDefined(p, n);
        if (p.Byte() != 0) Fail("archive uses external file times");
        for (uint32_t i = 0; i < n; i++)
          if (d[i]) {
            entries[i].mtime_defined = true;
            entries[i].mtime = p.U64();
          }
        break;
      }
      case kWinAttributes: {
        auto d = ReadDefined(p, n);
        if (p.Byte() != 0) Fail("archive uses external attributes");
        for (uint32_t i = 0; i < n; i++)
          if (d[i]) {
            entries[i].attrib_defined = true;
            entries[i].attrib = p.U32();
          }
        break;
      }
      default:
        break;  // times we do not set, comments, start positions, padding
    }
  }
  if (!have_names && n != 0) Damaged();
  uint32_t empty_index = 0;
  size_t stream = 0;
  // Walks two cursors: empty_index over streamless entries and stream over substreams. For entries
  // A, B, C, D with B and D streamless and empty-file bits 1, 0, A and C take substreams 0 and 1,
  // B is an empty file and D a directory.
  for (uint32_t i = 0; i < n; i++) {
    Entry& e = entries[i];
    if (empty_stream[i]) {
      e.has_stream = false;
      e.is_dir = !empty_file[empty_index];
      e.is_anti = anti[empty_index];
      empty_index++;
      // 0x10 is the Windows directory attribute; it wins over the empty-file bit.
      if (e.attrib_defined && (e.attrib & 0x10)) e.is_dir = true;
    } else {
      if (stream >= s.sub_sizes.size()) Damaged();
      e.has_stream = true;
      e.size = s.sub_sizes[stream];
      e.crc_defined = s.sub_crc_defined[stream];
      e.crc = s.sub_crcs[stream];
      stream++;
    }
  }
  // A leftover substream means that the file list and the streams disagree, and the sizes handed
  // out above may belong to other entries.
  if (stream != s.sub_sizes.size()) Damaged();
}

// Decodes a packed header into memory, joining the outputs of its folders in order.
std::vector<uint8_t> Unpack(ByteSource& source, const StreamsInfo& s, const Limits& limits) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.folders.size(); i++) {
    const Folder& f = s.folders[i];
    uint64_t size = f.UnpackSize();
    // The size is tested alone first, so that the sum in the second test cannot overflow.
    if (size > limits.max_unpacked_header || out.size() + size > limits.max_unpacked_header)
      Fail("archive header is too large");
    auto stream = OpenFolderStream(source, s, i, limits);
    size_t at = out.size();
    out.resize(at + size_t(size));
    // Decoders can end early, so a short read counts as damage even where no CRC is defined.
    if (ReadFull(*stream, out.data() + at, size_t(size)) != size) Fail("archive header is damaged");
    if (f.crc_defined && Crc32(out.data() + at, size_t(size)) != f.crc) Fail("archive header CRC mismatch");
  }
  return out;
}

}  // namespace

// The whole id must match, length included. The names are also keys: CheckMethodSupported and
// OpenFolderStream compare these strings, so a changed name must change there too. An unknown id
// is spelled in hex, for example 04 05 as "method 0405".
std::string MethodName(const std::vector<uint8_t>& id) {
  auto is = [&](std::initializer_list<uint8_t> v) { return id.size() == v.size() && std::equal(v.begin(), v.end(), id.begin()); };
  if (is({0x00})) return "Copy";
  if (is({0x03})) return "Delta";
  if (is({0x21})) return "LZMA2";
  if (is({0x03, 0x01, 0x01})) return "LZMA";
  if (is({0x03, 0x03, 0x01, 0x03})) return "BCJ";
  if (is({0x03, 0x03, 0x01, 0x1B})) return "BCJ2";
  if (is({0x0A})) return "ARM64";
  if (is({0x03, 0x03, 0x05, 0x01})) return "ARM";
  if (is({0x03, 0x03, 0x07, 0x01})) return "ARMT";
  if (is({0x03, 0x03, 0x02, 0x05})) return "PPC";
  if (is({0x03, 0x03, 0x08, 0x05})) return "SPARC";
  if (is({0x03, 0x03, 0x04, 0x01})) return "IA64";
  if (is({0x0B})) return "RISCV";
  if (is({0x03, 0x04, 0x01})) return "PPMd";
  if (is({0x04, 0x01, 0x08})) return "Deflate";
  if (is({0x04, 0x01, 0x09})) return "Deflate64";
  if (is({0x04, 0x02, 0x02})) return "BZip2";
  // Named only so that the error message can say why; it is missing from kKnown, so
  // CheckMethodSupported refuses it.
  if (is({0x06, 0xF1, 0x07, 0x01})) return "7zAES (encrypted archive)";
  std::string s = "method ";
  const char* hex = "0123456789ABCDEF";
  for (uint8_t b : id) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

void CheckMethodSupported(const std::vector<uint8_t>& id) {
  std::string name = MethodName(id);
  // Must list the methods that OpenFolderStream has a branch for. A name missing here is refused
  // before its decoder is reached.
  static const char* const kKnown[] = {"Copy",  "LZMA",  "LZMA2", "BCJ",   "BCJ2",    "ARM64",     "Delta", "ARM", "ARMT",
                                       "PPC",   "SPARC", "IA64",  "RISCV", "Deflate", "Deflate64", "BZip2", "PPMd"};
  if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }))
    Fail("unsupported compression method: " + name);
}

// Starts at the main coder and works back to the pack streams, so the returned stream owns its
// whole chain of inputs. An index out of range raises std::out_of_range from at().
std::unique_ptr<InStream> OpenFolderStream(ByteSource& source, const StreamsInfo& info, size_t index,
                                           const Limits& limits) {
  const Folder& f = info.folders.at(index);
  std::vector<bool> used(f.coders.size(), false);
  // Builds coder `c`'s output stream from its inputs, recursively.
  auto build = [&](auto&& self, uint32_t c) -> std::unique_ptr<InStream> {
    // A coder has a single output and can be built once; this also stops the recursion if the
    // pairs formed a loop.
    if (used[c]) Damaged();
    used[c] = true;
    const Coder& coder = f.coders[c];
    std::vector<std::unique_ptr<InStream>> inputs;
    size_t packed_index = SIZE_MAX;  // the pack stream, when it is the coder's only input
    for (uint32_t k = 0; k < coder.num_in; k++) {
      // Bind pairs and packed inputs use folder-wide input numbers, so the coder's own k is
      // shifted by first_in.
      uint32_t in = coder.first_in + k;
      auto bp = std::find_if(f.bind_pairs.begin(), f.bind_pairs.end(), [&](auto& b) { return b.first == in; });
      if (bp != f.bind_pairs.end()) {
        inputs.push_back(self(self, bp->second));
        continue;
      }
      auto pk = std::find(f.packed.begin(), f.packed.end(), in);
      if (pk == f.packed.end()) Damaged();
      // The position in `packed` selects the pack stream: with first_pack 3, the second packed
      // input reads pack stream 4.
      size_t pi = f.first_pack + size_t(pk - f.packed.begin());
      if (coder.num_in == 1) packed_index = pi;
      inputs.push_back(std::make_unique<PackStream>(source, info.pack_offsets.at(pi), info.pack_sizes.at(pi)));
    }
    std::string name = MethodName(coder.method);
    uint64_t out = f.unpack_sizes[c];
    bool single = coder.num_in == 1;
    if (name == "BCJ2") {
      // BCJ2 is the one method here with several inputs, and it takes four. For the others a count
      // other than one is refused below.
      if (coder.num_in != 4) Damaged();
      return std::make_unique<Bcj2Stream>(std::move(inputs), out);
    }
    if (!single) Fail("unsupported coder layout for " + name);
    auto in = std::move(inputs[0]);
    if (name == "Copy") return in;  // sizes are checked by the consumer
    if (name == "LZMA") return std::make_unique<LzmaStream>(std::move(in), coder.props, out, limits);
    if (name == "LZMA2") {
      // Blocks decode in parallel when this coder alone reads the folder's packed data.
      // Both paths refuse the same dictionaries and reach back as far.
      size_t window = Lzma2Window(coder.props, out, limits);
      // Finding block starts needs the raw packed bytes in the source, which is impossible when
      // another coder feeds this one. A limit of one thread turns the search off.
      if (packed_index != SIZE_MAX && f.packed.size() == 1 && limits.threads != 1) {
        uint64_t offset = info.pack_offsets.at(packed_index), size = info.pack_sizes.at(packed_index);
        auto blocks = FindLzma2Blocks(source, offset, size, out);
        unsigned threads = Lzma2DecodeThreads(blocks, limits.threads, limits.parallel_memory);
        // The parallel stream reads the source by offset itself, so `in` is simply dropped. With
        // one thread the ordinary decoder below uses it.
        if (threads > 1)
          return std::make_unique<ParallelLzma2Stream>(source, offset, std::move(blocks), threads, window);
      }
      return std::make_unique<Lzma2Stream>(std::move(in), coder.props, out, limits);
    }
    if (name == "Deflate" || name == "Deflate64")
      return std::make_unique<DeflateStream>(std::move(in), name == "Deflate64", out, limits);
    if (name == "PPMd") return std::make_unique<PpmdStream>(std::move(in), coder.props, out, limits);
    if (name == "BZip2") return std::make_unique<BZip2Stream>(std::move(in), out, limits);
    if (name == "BCJ") return std::make_unique<BcjX86Filter>(std::move(in));
    if (name == "ARM64") return std::make_unique<Arm64Filter>(std::move(in), coder.props);
    if (name == "Delta") return std::make_unique<DeltaFilter>(std::move(in), coder.props);
    static const std::pair<const char*, Branch> kBranches[] = {
        {"ARM", Branch::kArm},     {"ARMT", Branch::kArmThumb}, {"PPC", Branch::kPowerPc},
        {"SPARC", Branch::kSparc}, {"IA64", Branch::kIa64},     {"RISCV", Branch::kRiscV}};
    for (auto& [branch_name, kind] : kBranches)
      if (name == branch_name) return std::make_unique<BranchFilter>(std::move(in), kind, coder.props);
    Fail("unsupported compression method: " + name);
  };
  // Check every coder before building, so that the reason names the unsupported one.
  for (auto& c : f.coders) CheckMethodSupported(c.method);
  return build(build, f.main_coder);
}

std::unique_ptr<InStream> Archive::OpenFolder(size_t index) const {
  return OpenFolderStream(*source_, streams_, index, limits_);
}

void Archive::Open(ByteSource& source, const Limits& limits) {
  source_ = &source;
  limits_ = limits;
  uint8_t sh[32];
  if (source.Size() < 32) Fail("not a 7z archive (too short)");
  source.ReadAt(0, sh, 32);
  if (std::memcmp(sh, kSignature, 6) != 0) Fail("not a 7z archive");
  if (sh[6] != 0) Fail("unsupported 7z format version");
  // The CRC covers bytes 12 to 31: the offset, size and CRC of the next header. It must match
  // before those fields are used.
  if (Crc32(sh + 12, 20) != Get32(sh + 8)) Fail("archive start header CRC mismatch");
  uint64_t next_offset = Get64(sh + 12), next_size = Get64(sh + 20);
  uint32_t next_crc = Get32(sh + 28);
  if (next_size == 0) return;  // an empty archive
  // Checked before the allocation below, since the size comes straight from the input.
  if (next_size > limits.max_header) Fail("archive header is too large");
  uint64_t avail = source.Size() - 32;
  // next_offset counts from byte 32. The first test guarantees that avail - next_offset cannot
  // wrap in the second.
  if (next_offset > avail || next_size > avail - next_offset) Fail("archive is truncated");
  std::vector<uint8_t> header(static_cast<size_t>(next_size));
  source.ReadAt(32 + next_offset, header.data(), header.size());
  if (Crc32(header.data(), header.size()) != next_crc) Fail("archive header CRC mismatch");

  // Each pass reads one header. A plain one ends the loop; an encoded one is unpacked and takes
  // its place. At depth 4 an encoded header is refused, so at most four layers are unpacked.
  for (int depth = 0;; depth++) {
    Reader r(header.data(), header.size());
    uint64_t id = r.Number();
    if (id == kHeader) {
      id = r.Number();
      if (id == kArchiveProperties) {
        for (;;) {
          uint64_t t = r.Number();
          if (t == 0) break;
          // Archive properties are passed over by their stored size.
          r.Skip(r.Number());
        }
        id = r.Number();
      }
      if (id == kAdditionalStreamsInfo) Fail("archive uses additional streams");
      if (id == kMainStreamsInfo) {
        ReadStreamsInfo(r, streams_, source.Size());
        id = r.Number();
      }
      if (id == kFilesInfo) {
        ReadFilesInfo(r, entries_, streams_);
        id = r.Number();
      } else if (!streams_.sub_sizes.empty()) {
        Damaged();
      }
      if (id != kEnd) Damaged();
      return;
    }
    if (id != kEncodedHeader || depth >= 4) Damaged();
    // The header's own streams are kept apart from streams_, which must describe file data only.
    StreamsInfo packed;
    ReadStreamsInfo(r, packed, source.Size());
    if (packed.folders.empty()) Damaged();
    // This replaces the bytes that `r` points into, so the next pass makes a new Reader.
    header = Unpack(source, packed, limits);
  }
}

}  // namespace orv
