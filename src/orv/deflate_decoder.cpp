/*
 * Decodes Deflate and Deflate64 on demand into a ring window and copies each call's new bytes out
 * to the caller. Read is the driver: it asks BlockHeader for a block when none is open, and that
 * sets up either a stored run or two Huffman decoders, with ReadCodes handling codes sent in the
 * stream. Headers and symbols pass through one 64-bit buffer, lowest bits first, while long stored
 * runs are copied straight from the input. A block or match cut off by a full output buffer is
 * kept in members, and the next Read resumes there.
 */
#include "deflate_decoder.hpp"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

// Ring buffer of decoded bytes: the 64 KiB a match may reach back plus room to hand out
// large reads without wrapping.
constexpr size_t kWindow = 1 << 18;

// Length symbols 257..285: base length and extra bits. Deflate64 gives 285 a 16-bit extra
// length from 3 instead of the fixed 258.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbols 0..31 (30 and 31 only in Deflate64).
constexpr uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025,  1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which the code-length code's lengths are stored.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

unsigned Reverse(unsigned code, unsigned length) {
  unsigned r = 0;
  for (unsigned i = 0; i < length; i++, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

}  // namespace

void HuffmanDecoder::Build(const uint8_t* lengths, unsigned count) {
  std::fill(std::begin(count_), std::end(count_), uint16_t(0));
  std::fill(std::begin(fast_), std::end(fast_), uint16_t(0));
  for (unsigned s = 0; s < count; s++) count_[lengths[s]]++;
  count_[0] = 0;
  // Codes left at each length: negative means more codes than the length allows.
  int left = 1;
  for (unsigned len = 1; len <= kMaxBits; len++) {
    // Each further bit doubles the codes still free. Lengths 1, 2, 2 leave 1 and then 0, a
    // complete code, while three codes of length 1 give 2 - 3 = -1 and fail.
    left = 2 * left - count_[len];
    if (left < 0) Fail("Huffman code is over-subscribed");
  }
  uint16_t offset[kMaxBits + 2] = {};
  for (unsigned len = 1; len <= kMaxBits; len++) offset[len + 1] = uint16_t(offset[len] + count_[len]);
  // offset[len] starts where the symbols of that length begin and advances as they are placed, so
  // equal lengths stay in symbol order, as canonical numbering needs.
  for (unsigned s = 0; s < count; s++)
    if (lengths[s]) symbols_[offset[lengths[s]]++] = uint16_t(s);
  // Canonical codes in order of (length, symbol); the short ones go to the table reversed,
  // since the stream sends each code's first bit lowest.
  unsigned code = 0, index = 0;
  for (unsigned len = 1; len <= kFastBits; len++) {
    for (unsigned k = 0; k < count_[len]; k++, code++, index++) {
      unsigned r = Reverse(code, len);
      // The bits above the code belong to whatever follows it, so each index with these low bits
      // gets the entry. A 3-bit code fills 128 of the 1024 slots, 8 apart.
      for (unsigned e = r; e < (1u << kFastBits); e += 1u << len)
        fast_[e] = uint16_t((symbols_[index] << 4) | len);
    }
    code <<= 1;
  }
}

unsigned HuffmanDecoder::DecodeSlow(uint64_t bits, unsigned* length) const {
  // Walk the lengths: `first` is the first code of this length, `index` its first symbol.
  unsigned code = 0, first = 0, index = 0;
  for (unsigned len = 1; len <= kMaxBits; len++) {
    code |= unsigned(bits & 1);
    bits >>= 1;
    unsigned n = count_[len];
    // code never falls below first, so the unsigned difference is the code's rank among those of
    // this length; a rank of n or more means the code is longer.
    if (code - first < n) {
      *length = len;
      return symbols_[index + code - first];
    }
    index += n;
    first = (first + n) << 1;
    code <<= 1;
  }
  Fail("Huffman code is damaged");
}

DeflateStream::DeflateStream(std::unique_ptr<InStream> in, bool deflate64, uint64_t out_size, const Limits& limits)
    : in_(std::move(in)),
      input_(*in_, 1 << 16),
      deflate64_(deflate64),
      truncated_(deflate64 ? "Deflate64 data is truncated" : "Deflate data is truncated"),
      damaged_(deflate64 ? "Deflate64 data is damaged" : "Deflate data is damaged"),
      left_(out_size) {
  if (limits.max_dictionary < (deflate64 ? 65536u : 32768u)) Fail("dictionary size exceeds the limit");
  window_.resize(kWindow);
}

void DeflateStream::BlockHeader() {
  Refill();
  final_block_ = Bits(1) != 0;
  unsigned type = Bits(2);
  in_block_ = true;
  stored_ = false;
  if (type == 0) {
    // Refills add whole bytes, so the count modulo 8 is what remains of the current byte. A block
    // starting with 64 buffered bits has 61 after its header and drops 5.
    Bits(bit_count_ & 7);  // to the byte boundary
    Refill();
    uint32_t len = Bits(16), nlen = Bits(16);
    if ((len ^ 0xFFFF) != nlen) Fail(damaged_);
    stored_ = true;
    stored_left_ = len;
  } else if (type == 1) {
    uint8_t lengths[288 + 32];
    std::fill(lengths, lengths + 144, uint8_t(8));
    std::fill(lengths + 144, lengths + 256, uint8_t(9));
    std::fill(lengths + 256, lengths + 280, uint8_t(7));
    std::fill(lengths + 280, lengths + 288, uint8_t(8));
    std::fill(lengths + 288, lengths + 320, uint8_t(5));
    lit_.Build(lengths, 288);
    dist_.Build(lengths + 288, 32);
  } else if (type == 2) {
    ReadCodes();
  } else {
    Fail(damaged_);
  }
}

void DeflateStream::ReadCodes() {
  Refill();
  unsigned nlit = Bits(5) + 257, ndist = Bits(5) + 1, ncode = Bits(4) + 4;
  if (nlit > 288 || ndist > 32) Fail(damaged_);  // the symbols beyond the alphabet fail when met
  uint8_t code_lengths[19] = {};
  for (unsigned i = 0; i < ncode; i++) {
    Refill();
    code_lengths[kCodeLengthOrder[i]] = uint8_t(Bits(3));
  }
  HuffmanDecoder code;
  code.Build(code_lengths, 19);
  uint8_t lengths[288 + 32] = {};
  for (unsigned i = 0; i < nlit + ndist;) {
    Refill();
    unsigned len = 0;
    unsigned sym = code.Decode(bits_, &len);
    if (len == 0 || len > bit_count_) Fail(damaged_);
    Bits(len);
    unsigned repeat;
    uint8_t value = 0;
    if (sym < 16) {
      lengths[i++] = uint8_t(sym);
      continue;
    } else if (sym == 16) {
      if (i == 0) Fail(damaged_);
      value = lengths[i - 1];
      repeat = 3 + Bits(2);
    } else if (sym == 17) {
      repeat = 3 + Bits(3);
    } else {
      repeat = 11 + Bits(7);
    }
    // A repeat may run across from the literal into the distance lengths, but not past the last
    // one, which also keeps the fill inside the array.
    if (repeat > nlit + ndist - i) Fail(damaged_);
    std::fill(lengths + i, lengths + i + repeat, value);
    i += repeat;
  }
  if (lengths[256] == 0) Fail(damaged_);  // no end of block
  lit_.Build(lengths, nlit);
  // The distances follow the literals in one run of lengths.
  uint8_t dist_lengths[32] = {};
  std::copy(lengths + nlit, lengths + nlit + ndist, dist_lengths);
  dist_.Build(dist_lengths, 32);
}

size_t DeflateStream::Read(uint8_t* buffer, size_t size) {
  // Output stops at out_size bytes, whether or not the final block's end has been read.
  if (left_ == 0 || size == 0) return 0;
  if (window_pos_ == kWindow) window_pos_ = 0;
  uint8_t* const w = window_.data();
  const size_t start = window_pos_;
  // One call's output stays contiguous so that a single memcpy can hand it over. At the ring's end
  // Read therefore returns fewer bytes than asked, and the next call starts again at 0.
  const size_t limit = start + size_t(std::min<uint64_t>({uint64_t(size), left_, uint64_t(kWindow - start)}));
  const uint32_t max_dist = deflate64_ ? 65536u : 32768u;
  size_t pos = start;
  while (pos < limit) {
    if (match_left_ != 0) {
      size_t n = std::min<size_t>(match_left_, limit - pos);
      match_left_ -= uint32_t(n);
      size_t src = pos >= match_dist_ ? pos - match_dist_ : pos + kWindow - match_dist_;
      // memcpy needs separate ranges, which holds when the source has not wrapped and lies at
      // least n bytes back. Otherwise the byte loop lets a match read bytes it has just written.
      if (src < pos && match_dist_ >= n) {
        std::memcpy(w + pos, w + src, n);
        pos += n;
      } else {
        while (n--) {
          w[pos++] = w[src];
          if (++src == kWindow) src = 0;
        }
      }
      continue;
    }
    if (!in_block_) {
      if (final_block_) Fail(deflate64_ ? "Deflate64 data ended early" : "Deflate data ended early");
      BlockHeader();
      continue;
    }
    if (stored_) {
      if (stored_left_ == 0) {
        in_block_ = false;
        continue;
      }
      if (bit_count_ >= 8) {  // whole bytes left in the bit buffer come first
        // Counts the bytes taken from past the input's end. With 2 of them and 16 bits left, the
        // next byte is not real data (24 > 16); with 24 bits left it still is.
        if (input_.pos > input_.end && size_t(input_.pos - input_.end) * 8 + 8 > bit_count_) Fail(truncated_);
        w[pos++] = uint8_t(Bits(8));
        stored_left_--;
        continue;
      }
      // The bit buffer is empty by now, so the rest can be copied from the input without passing
      // through it.
      if (input_.Available() == 0) input_.Fill(1 << 16);
      size_t n = std::min<size_t>({stored_left_, limit - pos, input_.Available()});
      if (n == 0) Fail(truncated_);
      std::memcpy(w + pos, input_.pos, n);
      input_.pos += n;
      pos += n;
      stored_left_ -= uint32_t(n);
      continue;
    }
    // Huffman-coded symbols, with the bit buffer in locals.
    if (input_.Available() < 64 && !input_.eof) input_.Fill(1 << 16);
    const uint8_t* in = input_.pos;
    // One symbol refills twice, taking at most 16 bytes, so stopping 32 short of the end keeps
    // reads inside the buffer while more input can come. At the end of input the loop may go past
    // the last byte, and the check after it tells whether missing bits were used.
    const uint8_t* const in_limit = input_.eof ? input_.end + 16 : input_.end - 32;
    uint64_t bits = bits_;
    unsigned count = bit_count_;
    bool end_of_block = false;
#define ORV_REFILL                              \
  while (count <= 56) {                         \
    bits |= uint64_t(*in++) << count;           \
    count += 8;                                 \
  }
    while (pos < limit && in < in_limit) {
      // At least 57 bits are now ready, enough for a 15-bit code and Deflate64's 16 extra length
      // bits. The second refill covers a distance code with up to 14 extra bits.
      ORV_REFILL
      unsigned len;
      unsigned sym = lit_.Decode(bits, &len);
      if (len == 0) Fail(damaged_);
      bits >>= len;
      count -= len;
      if (sym < 256) {
        w[pos++] = uint8_t(sym);
        continue;
      }
      if (sym == 256) {
        end_of_block = true;
        break;
      }
      sym -= 257;
      if (sym >= 29) Fail(damaged_);
      uint32_t length;
      if (sym == 28 && deflate64_) {
        length = 3 + uint32_t(bits & 0xFFFF);
        bits >>= 16;
        count -= 16;
      } else {
        unsigned extra = kLengthExtra[sym];
        length = kLengthBase[sym] + uint32_t(bits & ((1u << extra) - 1));
        bits >>= extra;
        count -= extra;
      }
      ORV_REFILL
      unsigned dsym = dist_.Decode(bits, &len);
      if (len == 0) Fail(damaged_);
      bits >>= len;
      count -= len;
      if (dsym >= (deflate64_ ? 32u : 30u)) Fail(damaged_);
      unsigned dextra = kDistExtra[dsym];
      uint32_t dist = kDistBase[dsym] + uint32_t(bits & ((1u << dextra) - 1));
      bits >>= dextra;
      count -= dextra;
      // written_ is updated only when Read ends, so this call's bytes are added. A distance beyond
      // everything decoded would reach parts of the ring not yet filled.
      if (dist > max_dist || dist > written_ + (pos - start)) Fail(damaged_);
      // Copy what fits now; the rest continues on the next turn.
      size_t room = limit - pos;
      size_t n = length < room ? length : room;
      size_t src = pos >= dist ? pos - dist : pos + kWindow - dist;
      if (src < pos && dist >= n) {
        std::memcpy(w + pos, w + src, n);
        pos += n;
      } else if (src < pos && src + n <= kWindow) {
        // The ranges overlap, so bytes go forward one at a time: distance 2 and length 5 after
        // "ab" yields "ababa".
        for (size_t k = 0; k < n; k++) w[pos + k] = w[src + k];
        pos += n;
      } else {
        for (size_t k = 0; k < n; k++) {
          w[pos++] = w[src];
          if (++src == kWindow) src = 0;
        }
      }
      if (n < length) {
        match_left_ = uint32_t(length - n);
        match_dist_ = dist;
      }
    }
#undef ORV_REFILL
    input_.pos = in;
    bits_ = bits;
    bit_count_ = count;
    if (input_.pos > input_.end && size_t(input_.pos - input_.end) * 8 > bit_count_) Fail(truncated_);
    if (end_of_block) in_block_ = false;
  }
  size_t n = pos - start;
  window_pos_ = pos;
  written_ += n;
  left_ -= n;
  std::memcpy(buffer, w + start, n);
  return n;
}

}  // namespace orv
