// BZip2: blocks of up to 900,000 bytes, each Huffman/move-to-front coded after a
// Burrows-Wheeler transform and a first run-length step, each with its own CRC, and a CRC
// over the whole stream. Reading a block's symbols is sequential (blocks are not byte
// aligned); undoing the transform, the runs and the CRC is not, so with several threads
// each worker reads the next block under a lock and finishes it on its own.
#pragma once
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "streams.hpp"

namespace orv {

class BZip2Stream : public InStream {
 public:
  // Threads from `limits` (0: one per core, 1: decode in the reader's thread), fewer when
  // their blocks would pass `limits.parallel_memory`.
  BZip2Stream(std::unique_ptr<InStream> in, uint64_t out_size, const Limits& limits);
  ~BZip2Stream() override;
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  struct Block {
    std::unique_ptr<LargeBlock> tt;  // uint32_t each: the transformed bytes (low 8 bits), then the links
    uint32_t size = 0;
    uint32_t origin = 0;
    uint32_t crc = 0;
    uint32_t counts[256] = {};
  };
  struct Slot {
    bool ready = false;
    bool end = false;          // the end of the data: no block
    std::string error;
    std::vector<uint8_t> out;     // the block's bytes before the runs of four are restored
    std::vector<uint32_t> runs;   // where in `out` a count of more copies follows four equal bytes
  };
  // Restores the runs: four equal bytes are followed by a count of more. The counts' places
  // are known from FinishBlock, so the bytes between them are copied as they stand.
  struct Runs {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    const uint32_t* counts = nullptr;  // ascending places of the counts in `data`
    size_t count_total = 0, next_count = 0;
    uint8_t last = 0;
    uint32_t repeat = 0;
    size_t Expand(uint8_t* out, size_t capacity);
  };

  // Reads the next block's symbols; false at the end of the last stream. Not thread-safe.
  bool ParseBlock(Block& block);
  void StreamHeader();
  // Undoes the transform into `slot.out`, noting the runs' counts in `slot.runs`, and checks
  // the block's CRC over the bytes with their runs restored.
  void FinishBlock(Block& block, Slot& slot) const;
  // Parses (under parse_mutex_) and finishes one block into `slot`; false once parsing ended.
  bool Produce(Slot& slot, Block& block);
  void Work();

  // Tops the bit word up to at least 56 bits with one 8-byte load: the input buffer keeps
  // 64 readable bytes past its end, and pos is at most 8 past it here. Bits loaded beyond
  // bit_count_ are the stream's own next bits, so loading them again is harmless.
  void Refill() {
    if (input_.Available() < 16 && !input_.eof) input_.Fill(1 << 16);
    if (input_.pos > input_.end + 8) Fail("BZip2 data is truncated");
    uint64_t next;
    std::memcpy(&next, input_.pos, 8);
    if constexpr (std::endian::native == std::endian::little) next = __builtin_bswap64(next);
    bits_ |= next >> bit_count_;
    input_.pos += (63 - bit_count_) >> 3;
    bit_count_ |= 56;
  }
  uint32_t Bits(unsigned n) {  // 1 <= n <= 24
    Refill();
    uint32_t v = uint32_t(bits_ >> (64 - n));
    bits_ <<= n;
    bit_count_ -= n;
    return v;
  }
  void CheckNotPastEnd() const {
    if (input_.pos > input_.end && size_t(input_.pos - input_.end) * 8 > bit_count_) Fail("BZip2 data is truncated");
  }

  std::unique_ptr<InStream> in_;
  InputBuffer input_;
  uint64_t bits_ = 0;  // the next bits at the top
  unsigned bit_count_ = 0;
  uint64_t out_size_;
  uint64_t left_;
  uint32_t block_max_ = 0;   // of the current stream; 0 before its header
  uint32_t combined_ = 0;    // the stream CRC from the blocks' stored CRCs
  bool parse_done_ = false;  // the end met or an error: no more blocks

  std::mutex parse_mutex_;  // the input, the bit reader and the fields above; taken before mutex_
  std::mutex mutex_;        // slots_, stop_, and the slots' ready/out/error
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Slot>> slots_;  // in stream order; the front is being read
  size_t ahead_ = 1;
  Runs runs_;               // over the front slot's bytes
  bool started_ = false;    // runs_ is set up for the front slot
  std::unique_ptr<Block> sequential_block_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

// The CRC that BZip2 uses: the same polynomial as Crc32, most significant bit first.
uint32_t BZip2CrcUpdate(uint32_t crc, const uint8_t* data, size_t size);  // crc starts at 0xFFFFFFFF

}  // namespace orv
