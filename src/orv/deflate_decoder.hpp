// Deflate and Deflate64: Huffman-coded literals and matches over a window of 32 KiB
// (Deflate64: 64 KiB, lengths up to 65538 and two more distance codes).
#pragma once
#include <memory>
#include <vector>

#include "streams.hpp"

namespace orv {

// A canonical Huffman code read least significant bit first: one table lookup for codes up
// to kFastBits long, a walk over the lengths for the rare longer ones.
class HuffmanDecoder {
 public:
  static constexpr unsigned kMaxBits = 15;
  static constexpr unsigned kFastBits = 10;
  // Builds the code from one length per symbol (0: unused). Fails on an over-subscribed
  // set; an incomplete one is accepted, and its unused codes fail when met.
  void Build(const uint8_t* lengths, unsigned count);
  // The symbol at the bottom of `bits` (at least kMaxBits valid); sets `*length`.
  unsigned Decode(uint64_t bits, unsigned* length) const {
    uint16_t e = fast_[bits & ((1u << kFastBits) - 1)];
    if (e != 0) {
      *length = e & 15;
      return e >> 4;
    }
    return DecodeSlow(bits, length);
  }

 private:
  unsigned DecodeSlow(uint64_t bits, unsigned* length) const;
  uint16_t fast_[1u << kFastBits] = {};  // symbol << 4 | length; 0: longer code or unused
  uint16_t count_[kMaxBits + 1] = {};
  uint16_t symbols_[320] = {};           // by length, then by symbol
};

class DeflateStream : public InStream {
 public:
  DeflateStream(std::unique_ptr<InStream> in, bool deflate64, uint64_t out_size, const Limits& limits);
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  void Refill() {
    if (input_.Available() < 16 && !input_.eof) input_.Fill(1 << 16);
    if (input_.pos > input_.end + 8) Fail(truncated_);
    while (bit_count_ <= 56) {
      bits_ |= uint64_t(*input_.pos++) << bit_count_;
      bit_count_ += 8;
    }
  }
  uint32_t Bits(unsigned n) {  // n <= 32, after Refill with enough bits
    uint32_t v = uint32_t(bits_ & ((uint64_t(1) << n) - 1));
    bits_ >>= n;
    bit_count_ -= n;
    return v;
  }
  void BlockHeader();
  void ReadCodes();

  std::unique_ptr<InStream> in_;
  InputBuffer input_;
  const bool deflate64_;
  const char* truncated_;
  const char* damaged_;
  uint64_t bits_ = 0;
  unsigned bit_count_ = 0;
  std::vector<uint8_t> window_;
  size_t window_pos_ = 0;
  uint64_t written_ = 0;      // bytes decoded in all (distances reach no further back)
  uint64_t left_;
  bool final_block_ = false;
  bool in_block_ = false;
  bool stored_ = false;
  uint32_t stored_left_ = 0;
  uint32_t match_left_ = 0;   // bytes of a match still to copy
  uint32_t match_dist_ = 0;
  HuffmanDecoder lit_, dist_;
};

}  // namespace orv
