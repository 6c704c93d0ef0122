// The 7z container: signature header, (packed) header, streams info and file list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "streams.hpp"

namespace orv {

struct Coder {
  std::vector<uint8_t> method;  // method id bytes
  std::vector<uint8_t> props;
  uint32_t num_in = 1;          // packed-side streams; one output each
  uint32_t first_in = 0;        // index of its first input among the folder's inputs
};

struct Folder {
  std::vector<Coder> coders;
  std::vector<std::pair<uint32_t, uint32_t>> bind_pairs;  // (input index, coder index of the output)
  std::vector<uint32_t> packed;                           // input indexes fed by packed streams
  std::vector<uint64_t> unpack_sizes;                     // per coder
  uint32_t main_coder = 0;                                // the coder whose output is the folder's
  uint32_t first_pack = 0;                                // index of its first packed stream
  bool crc_defined = false;
  uint32_t crc = 0;
  uint64_t UnpackSize() const { return unpack_sizes[main_coder]; }
};

struct Entry {
  std::u16string name;
  bool has_stream = false;
  bool is_dir = false;
  bool is_anti = false;
  uint64_t size = 0;
  bool crc_defined = false;
  uint32_t crc = 0;
  bool attrib_defined = false;
  uint32_t attrib = 0;
  bool mtime_defined = false;
  uint64_t mtime = 0;  // FILETIME: 100 ns since 1601
};

struct StreamsInfo {
  uint64_t pack_pos = 0;
  std::vector<uint64_t> pack_sizes;
  std::vector<uint64_t> pack_offsets;  // absolute, in the source
  std::vector<Folder> folders;
  // Substreams, in folder order.
  std::vector<uint32_t> num_substreams;  // per folder
  std::vector<uint64_t> sub_sizes;
  std::vector<bool> sub_crc_defined;
  std::vector<uint32_t> sub_crcs;
};

class Archive {
 public:
  // Reads and checks the archive's headers; raises ArchiveError.
  void Open(ByteSource& source, const Limits& limits = Limits());
  const std::vector<Entry>& Entries() const { return entries_; }
  const StreamsInfo& Streams() const { return streams_; }
  // The decoder chain that produces folder `index`'s output.
  std::unique_ptr<InStream> OpenFolder(size_t index) const;

 private:
  ByteSource* source_ = nullptr;
  Limits limits_;
  StreamsInfo streams_;
  std::vector<Entry> entries_;
};

// Builds the decoder chain of `folder` over `source` (pack offsets from `info`).
std::unique_ptr<InStream> OpenFolderStream(ByteSource& source, const StreamsInfo& info, size_t index,
                                           const Limits& limits);

// A readable name of a method id ("LZMA", "PPMd", "7zAES" ...).
std::string MethodName(const std::vector<uint8_t>& id);

// Raises "unsupported compression method: NAME" unless the reader decodes this method.
void CheckMethodSupported(const std::vector<uint8_t>& id);

}  // namespace orv
