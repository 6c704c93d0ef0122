// Parallel decoding of an LZMA2 stream that the encoder cut into blocks: a block starts with
// a chunk that resets the dictionary, the state and the properties, so it decodes without
// anything that came before it. Worker threads decode blocks ahead into memory of their own;
// the reader takes them in order.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "streams.hpp"

namespace orv {

struct Lzma2Block {
  uint64_t offset = 0;    // of its first chunk header, from the start of the packed stream
  uint64_t packed = 0;    // chunk headers and data, up to the next block or the end marker
  uint64_t unpacked = 0;
};

// The blocks of the packed LZMA2 stream at `offset` (`size` bytes) that must unpack to
// `out_size` bytes, found from the chunk headers alone. Empty when the headers do not add up
// (the sequential decoder then reports the damage where it meets it). Encoder blocks
// smaller than `min_block` are joined with the next one.
std::vector<Lzma2Block> FindLzma2Blocks(ByteSource& source, uint64_t offset, uint64_t size, uint64_t out_size,
                                        uint64_t min_block = 1 << 20);

// Threads to decode with: `wanted` (0: the machine's cores), fewer when `blocks` of this
// size would not fit in `memory` bytes; 1 means decode sequentially.
unsigned Lzma2DecodeThreads(const std::vector<Lzma2Block>& blocks, unsigned wanted, uint64_t memory);

class ParallelLzma2Stream : public InStream {
 public:
  // Reads the packed bytes from `source` (only through this stream while it lives).
  // `window`: how far back a match may reach, as for the sequential decoder (Lzma2Window).
  ParallelLzma2Stream(ByteSource& source, uint64_t offset, std::vector<Lzma2Block> blocks, unsigned threads,
                      size_t window);
  ~ParallelLzma2Stream() override;
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  struct Slot {
    bool ready = false;
    std::unique_ptr<LargeBlock> data;
    std::string error;
  };
  void Work();
  void Decode(size_t index, Slot& slot);

  ByteSource& source_;
  uint64_t offset_;
  size_t window_;
  std::vector<Lzma2Block> blocks_;
  std::vector<Slot> slots_;
  size_t ahead_;            // blocks decoded or being decoded that the reader has not finished
  std::mutex mutex_;        // guards the fields below and the slots' ready/data/error
  std::mutex source_mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;         // next block for a worker
  size_t current_ = 0;      // block the reader is in
  size_t position_ = 0;     // read position inside the current block
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace orv
