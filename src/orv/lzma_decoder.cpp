/*
 * Decodes LZMA and LZMA2 data into a window that doubles as match history, then hands the new
 * bytes to the reader. Both streams drive the same core: they size the window, set the properties,
 * load the range coder and call Decode with an input limit and a window limit. The core keeps its
 * probabilities, state, last four distances and any unfinished match between calls, so decoding
 * can stop at a limit and resume. Allocation has to come before the properties, and those before
 * the state reset. Decode itself does not notice that the input ran out; the streams compare
 * positions afterwards.
 */
#include "lzma_decoder.hpp"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

constexpr uint32_t kTop = 1u << 24;
constexpr unsigned kNumStates = 12;
// All probabilities live in one array, and each constant is the offset of a table: the previous
// offset plus the previous table's size. Tables indexed by state and position have 12 rows of 16.
constexpr unsigned kIsMatch = 0;
constexpr unsigned kIsRep = kIsMatch + (kNumStates << 4);
constexpr unsigned kIsRepG0 = kIsRep + kNumStates;
constexpr unsigned kIsRepG1 = kIsRepG0 + kNumStates;
constexpr unsigned kIsRepG2 = kIsRepG1 + kNumStates;
constexpr unsigned kIsRep0Long = kIsRepG2 + kNumStates;
constexpr unsigned kPosSlot = kIsRep0Long + (kNumStates << 4);
constexpr unsigned kSpecPos = kPosSlot + (4 << 6);
// The 115 entries before this hold the low distance bits. The highest index used is 114, from slot
// 13: 96 - 13 = 83, plus a tree node of at most 31.
constexpr unsigned kAlign = kSpecPos + 115;
constexpr unsigned kLenCoder = kAlign + 16;
// Two choice bits, 16 position states of 8 short lengths, the same for middle lengths, and one
// shared tree of 256 for long ones.
constexpr unsigned kLenSize = 2 + 128 + 128 + 256;
constexpr unsigned kRepLenCoder = kLenCoder + kLenSize;
constexpr unsigned kLiteral = kRepLenCoder + kLenSize;

}  // namespace

// Each literal context takes 0x300 probabilities, so max_lc_lp must cover the largest lc + lp set
// later. 1024 out of 2048 means both bit values start equally likely.
void LzmaCore::Allocate(size_t window, unsigned max_lc_lp) {
  if (window == 0) window = 1;
  // Plain pages: the window is written in order and read mostly near the front, and
  // measured slower on large pages (their clearing up front costs more than it saves).
  window_.reset(new uint8_t[window]);
  whole_output_ = false;
  max_distance_ = 0xFFFFFFFFu;
  dic = window_.get();
  dic_size = window;
  dic_pos = 0;
  probs_.assign(kLiteral + (0x300u << max_lc_lp), 1024);
}

// Decodes straight into the caller's buffer, which stays the caller's and must hold the whole
// output. dic_size is then the output size, so max_distance carries the dictionary limit
// separately.
void LzmaCore::Adopt(uint8_t* window, size_t size, unsigned max_lc_lp, uint32_t max_distance) {
  window_.reset();
  whole_output_ = true;
  max_distance_ = max_distance;
  dic = window;
  dic_size = size;
  dic_pos = 0;
  probs_.assign(kLiteral + (0x300u << max_lc_lp), 1024);
}

void LzmaCore::SetProperties(unsigned lc, unsigned lp, unsigned pb) {
  // The table keeps its allocated size, so a larger lc + lp would index past its end.
  if (kLiteral + (0x300u << (lc + lp)) > probs_.size()) Fail("LZMA properties out of range");
  lc_ = lc;
  lp_ = lp;
  pb_ = pb;
}

// Refills the part of the table that the current lc and lp use, so SetProperties must run first.
// Distances are held minus one: 0 means the byte just before.
void LzmaCore::ResetState() {
  std::fill(probs_.begin(), probs_.begin() + kLiteral + (0x300u << (lc_ + lp_)), uint16_t(1024));
  state_ = 0;
  rep0_ = rep1_ = rep2_ = rep3_ = 0;
  remain_len = 0;
  end_marker = false;
}

void LzmaCore::ResetDictionary() {
  // Matches cannot reach behind the reset: distances are checked against processed_.
  if (!whole_output_) dic_pos = 0;
  processed_ = 0;
  check_dic_ = 0;
  remain_len = 0;
}

// Needs five readable bytes: a zero, then the code, high byte first. The code has to stay below
// the range, which is why all ones is refused.
const uint8_t* LzmaCore::InitRange(const uint8_t* in) {
  if (in[0] != 0) Fail("LZMA data is damaged");
  code_ = (uint32_t(in[1]) << 24) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 8) | in[4];
  range_ = 0xFFFFFFFFu;
  if (code_ == 0xFFFFFFFFu) Fail("LZMA data is damaged");
  return in + 5;
}

// The caller keeps size within the room left in the window. Stored bytes count as history for
// later matches and literal contexts.
void LzmaCore::PutStored(const uint8_t* data, size_t size) {
  std::memcpy(dic + dic_pos, data, size);
  dic_pos += size;
  processed_ += uint32_t(size);
  // Until the window has been filled once, processed_ bounds the distances; from then on the
  // window size does, even after the 32-bit count wraps.
  if (check_dic_ == 0 && (processed_ >= dic_size || processed_ < size)) check_dic_ = uint32_t(dic_size);
}

// One byte is enough: probabilities stall at 31 and 2017 of 2048, so a split of a range of at
// least 2^24 leaves at least 2^13 * 31, and 8 more bits bring that above 2^24 again.
#define NORM                          \
  if (range < kTop) {                 \
    range <<= 8;                      \
    code = (code << 8) | *in++;       \
  }
// Leaves ttt and bound for the UPD0 or UPD1 that must follow in the matching branch before the
// next IF_BIT0.
#define IF_BIT0(p)                    \
  ttt = *(p);                         \
  NORM;                               \
  bound = (range >> 11) * ttt;        \
  if (code < bound)
// Moves the probability of a zero up by 1/32 of the remaining distance: 1024 becomes 1056. UPD1
// moves it down likewise, to 992.
#define UPD0(p)                       \
  range = bound;                      \
  *(p) = uint16_t(ttt + ((2048 - ttt) >> 5));
#define UPD1(p)                       \
  range -= bound;                     \
  code -= bound;                      \
  *(p) = uint16_t(ttt - (ttt >> 5));
// The argument p usually contains i, so the probability must be updated before i changes.
#define GET_BIT(p, i)                 \
  {                                   \
    IF_BIT0(p) {                      \
      UPD0(p);                        \
      i = i + i;                      \
    } else {                          \
      UPD1(p);                        \
      i = i + i + 1;                  \
    }                                 \
  }
// The leading 1 in i marks the tree depth and is subtracted at the end. Bits 1, 0, 1 take i
// through 3, 6 and 13, giving 5.
#define TREE3(probs, i) \
  i = 1;                \
  GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i) i -= 8;
#define TREE6(probs, i)                                                                        \
  i = 1;                                                                                       \
  GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i)      \
      GET_BIT(probs + i, i) GET_BIT(probs + i, i) i -= 64;
#define TREE8(probs, i)                                                                        \
  i = 1;                                                                                       \
  GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i)      \
      GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i) GET_BIT(probs + i, i) \
          i -= 256;

// Runs until the window position reaches dic_limit or the input reaches in_limit. The input is
// checked between symbols only, so a symbol begun below in_limit may read past it; callers leave a
// margin or check the returned position.
const uint8_t* LzmaCore::Decode(const uint8_t* in, const uint8_t* in_limit, size_t dic_limit) {
  uint8_t* const d = dic;
  const size_t dsize = dic_size;
  size_t pos = dic_pos;

  // First finish a match cut by the previous limit.
  if (remain_len != 0 && pos < dic_limit) {
    size_t n = std::min<size_t>(remain_len, dic_limit - pos);
    // A source behind the window's start wraps to its end: with pos 2, rep0_ 4 and a window of
    // 4096, it is 4093.
    size_t src = pos >= size_t(rep0_) + 1 ? pos - rep0_ - 1 : pos + dsize - rep0_ - 1;
    remain_len -= uint32_t(n);
    processed_ += uint32_t(n);
    while (n--) {
      d[pos++] = d[src];
      if (++src == dsize) src = 0;
    }
  }

  uint16_t* const probs = probs_.data();
  uint32_t range = range_, code = code_, state = state_;
  uint32_t rep0 = rep0_, rep1 = rep1_, rep2 = rep2_, rep3 = rep3_;
  uint32_t processed = processed_;
  const uint32_t check_dic = check_dic_;
  const uint32_t max_distance = max_distance_;
  const unsigned lc = lc_;
  const uint32_t lp_mask = (1u << lp_) - 1, pb_mask = (1u << pb_) - 1;
  uint32_t ttt, bound;
  uint32_t len = 0;

  while (pos < dic_limit && in < in_limit) {
    const uint32_t pos_state = processed & pb_mask;
    uint16_t* prob = probs + kIsMatch + (state << 4) + pos_state;
    IF_BIT0(prob) {
      UPD0(prob);
      prob = probs + kLiteral;
      // The very first byte has no predecessor and uses context 0. check_dic keeps this from
      // recurring when the count wraps to zero.
      if (processed != 0 || check_dic != 0) {
        unsigned prev = d[(pos == 0 ? dsize : pos) - 1];
        // The context joins the low lp position bits with the top lc bits of the previous byte.
        // With lc 3, lp 0 and previous byte 0x41 it is 2, so the offset is 0x600.
        prob += 0x300u * ((((processed & lp_mask) << lc) + (prev >> (8 - lc))));
      }
      unsigned symbol = 1;
      if (state < 7) {
        GET_BIT(prob + symbol, symbol) GET_BIT(prob + symbol, symbol) GET_BIT(prob + symbol, symbol)
        GET_BIT(prob + symbol, symbol) GET_BIT(prob + symbol, symbol) GET_BIT(prob + symbol, symbol)
        GET_BIT(prob + symbol, symbol) GET_BIT(prob + symbol, symbol)
      } else {
        // After a match, the byte at the last distance is a likely near miss, so its bits select
        // the probabilities. Once a decoded bit differs, offs becomes 0 and the rest uses the
        // plain tree.
        unsigned match_byte = d[pos >= size_t(rep0) + 1 ? pos - rep0 - 1 : pos + dsize - rep0 - 1];
        unsigned offs = 0x100;
        do {
          match_byte += match_byte;
          unsigned bit = offs;
          offs &= match_byte;
          uint16_t* p = prob + (offs + bit + symbol);
          IF_BIT0(p) {
            UPD0(p);
            symbol += symbol;
            offs ^= bit;
          } else {
            UPD1(p);
            symbol += symbol + 1;
          }
        } while (symbol < 0x100);
      }
      d[pos++] = uint8_t(symbol);
      processed++;
      // States below 7 mean the last symbol was a literal. After a match from state 0, literals
      // lead through 7, 4, 1 and 0.
      state = state < 4 ? 0 : (state < 10 ? state - 3 : state - 6);
      continue;
    }
    UPD1(prob);
    prob = probs + kIsRep + state;
    uint16_t* len_probs;
    IF_BIT0(prob) {
      UPD0(prob);
      state = state < 7 ? 0 : 3;  // +7 after the distance
      len_probs = probs + kLenCoder;
      // New distance below, after the length.
      prob = nullptr;
    } else {
      UPD1(prob);
      // A repeat needs at least one earlier byte to copy.
      if (processed == 0 && check_dic == 0) Fail("LZMA data is damaged");
      prob = probs + kIsRepG0 + state;
      IF_BIT0(prob) {
        UPD0(prob);
        prob = probs + kIsRep0Long + (state << 4) + pos_state;
        IF_BIT0(prob) {
          UPD0(prob);
          // Short repeat: one byte at distance rep0.
          d[pos] = d[pos >= size_t(rep0) + 1 ? pos - rep0 - 1 : pos + dsize - rep0 - 1];
          pos++;
          processed++;
          state = state < 7 ? 9 : 11;
          continue;
        }
        UPD1(prob);
      } else {
        UPD1(prob);
        // The chosen distance moves to the front and the ones before it shift back: picking the
        // third of 10, 20, 30, 40 gives 30, 10, 20, 40.
        uint32_t dist;
        prob = probs + kIsRepG1 + state;
        IF_BIT0(prob) {
          UPD0(prob);
          dist = rep1;
        } else {
          UPD1(prob);
          prob = probs + kIsRepG2 + state;
          IF_BIT0(prob) {
            UPD0(prob);
            dist = rep2;
          } else {
            UPD1(prob);
            dist = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = dist;
      }
      state = state < 7 ? 8 : 11;
      len_probs = probs + kRepLenCoder;
      prob = len_probs;  // marks a repeat
    }
    // Length.
    {
      // The three ranges give 0 to 7, 8 to 15 and 16 to 271; adding 2 at the copy makes lengths 2
      // to 273.
      uint16_t* lp = len_probs;
      IF_BIT0(lp) {
        UPD0(lp);
        lp = len_probs + 2 + (pos_state << 3);
        TREE3(lp, len);
      } else {
        UPD1(lp);
        lp = len_probs + 1;
        IF_BIT0(lp) {
          UPD0(lp);
          lp = len_probs + 2 + 128 + (pos_state << 3);
          TREE3(lp, len);
          len += 8;
        } else {
          UPD1(lp);
          lp = len_probs + 2 + 256;
          TREE8(lp, len);
          len += 16;
        }
      }
    }
    // The length had to be read first, because it selects the slot tree: one each for lengths 2, 3
    // and 4, and one for all longer matches.
    if (prob == nullptr) {
      // A new distance.
      uint16_t* sp = probs + kPosSlot + ((len < 3 ? len : 3) << 6);
      uint32_t slot;
      TREE6(sp, slot);
      uint32_t dist;
      if (slot < 4) {
        dist = slot;
      } else {
        // The slot gives the top two bits of the distance and the number of bits below them. Slot
        // 10 has 4 lower bits and covers 32 to 47.
        unsigned direct = (slot >> 1) - 1;
        dist = (2 | (slot & 1)) << direct;
        if (slot < 14) {
          // These bits arrive lowest first. Subtracting slot packs the trees of slots 4 to 13
          // without gaps, as node numbers start at 1.
          uint16_t* rp = probs + kSpecPos + dist - slot;
          uint32_t m = 1;
          for (unsigned i = 0; i < direct; i++) {
            IF_BIT0(rp + m) {
              UPD0(rp + m);
              m += m;
            } else {
              UPD1(rp + m);
              m += m + 1;
              dist |= 1u << i;
            }
          }
        } else {
          // The last four bits have their own tree; those above are read at even odds. Slot 14
          // reads 2 such bits, giving 8 to 11, then shifts to 128 and up.
          direct -= 4;
          dist = 2 | (slot & 1);
          do {
            NORM;
            range >>= 1;
            uint32_t t = (code - range) >> 31;  // 1 when code < range
            // Without a branch: t = 1 makes the mask zero and the bit 0; t = 0 makes the mask all
            // ones, subtracts range and yields bit 1.
            code -= range & (t - 1);
            dist = (dist << 1) | (1 - t);
          } while (--direct);
          dist <<= 4;
          uint16_t* ap = probs + kAlign;
          uint32_t m = 1;
          for (unsigned i = 0; i < 4; i++) {
            IF_BIT0(ap + m) {
              UPD0(ap + m);
              m += m;
            } else {
              UPD1(ap + m);
              m += m + 1;
              dist |= 1u << i;
            }
          }
          // The highest distance value is reserved as the end marker and must be caught before the
          // range check, which would refuse it.
          if (dist == 0xFFFFFFFFu) {
            end_marker = true;
            state += 7;
            break;
          }
        }
      }
      // Distances are held minus one, so after a single byte 0 is valid and 1 is not. This check
      // is what keeps the copies inside written data.
      if (dist >= (check_dic == 0 ? processed : check_dic) || dist >= max_distance)
        Fail("LZMA data is damaged (distance out of range)");
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      rep0 = dist;
      state += 7;
    }
    // Copy the match.
    {
      // A match longer than the room left is cut, and remain_len carries the rest to the next
      // call. The loop condition makes n at least 1, which the do-while copies rely on.
      uint32_t total = len + 2;
      size_t room = dic_limit - pos;
      size_t n = total < room ? total : room;
      remain_len = uint32_t(total - n);
      processed += uint32_t(n);
      size_t src = pos >= size_t(rep0) + 1 ? pos - rep0 - 1 : pos + dsize - rep0 - 1;
      // True when the source neither wraps nor lies ahead of pos, so plain pointers will do.
      if (src + n <= dsize && src < pos) {
        uint8_t* dst = d + pos;
        const uint8_t* s = d + src;
        pos += n;
        // A distance shorter than the length overlaps the output and must be copied forward byte
        // by byte: distance 1 repeats the last byte n times.
        if (size_t(rep0) + 1 >= n) {
          std::memcpy(dst, s, n);
        } else {
          do *dst++ = *s++;
          while (--n);
        }
      } else {
        do {
          d[pos++] = d[src];
          if (++src == dsize) src = 0;
        } while (--n);
      }
    }
  }

  // Takes in a byte that is already due, so that the returned position is exact. Lzma2Stream
  // compares it with the end of the chunk.
  NORM;
  range_ = range;
  code_ = code;
  state_ = state;
  rep0_ = rep0;
  rep1_ = rep1;
  rep2_ = rep2;
  rep3_ = rep3;
  if (check_dic_ == 0 && (processed >= dic_size || processed < processed_)) check_dic_ = uint32_t(dic_size);
  processed_ = processed;
  dic_pos = pos;
  return in;
}

// Sizes alternate between 2 and 3 times a power of two: 0 gives 4 KiB, 24 gives 16 MiB and 25
// gives 24 MiB.
uint32_t Lzma2DictionarySize(uint8_t prop) {
  if (prop > 40) Fail("LZMA2 properties are damaged");
  if (prop == 40) return 0xFFFFFFFFu;
  return (2u | (prop & 1u)) << (prop / 2 + 11);
}

namespace {

// A window larger than the output would go unused, so a 64 MiB dictionary with 1 MiB of output
// takes 1 MiB. A dictionary above the limit is therefore refused only when the output exceeds the
// limit too.
size_t WindowFor(uint64_t dict, uint64_t out_size, const Limits& limits) {
  if (dict > limits.max_dictionary && out_size > limits.max_dictionary)
    Fail("dictionary size " + std::to_string(dict) + " exceeds the limit");
  uint64_t w = std::min<uint64_t>(std::max<uint64_t>(dict, 4096), out_size);
  if (w > limits.max_dictionary) w = limits.max_dictionary;
  return size_t(std::max<uint64_t>(w, 1));
}

}  // namespace

LzmaStream::LzmaStream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size,
                       const Limits& limits)
    : in_(std::move(in)), input_(*in_, 1 << 20), left_(out_size) {
  if (props.size() < 5) Fail("LZMA properties are missing");
  unsigned d = props[0];
  if (d >= 9 * 5 * 5) Fail("LZMA properties are damaged");
  // The byte packs (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0, pb 2. The dictionary size follows
  // in four bytes.
  unsigned lc = d % 9, lp = (d / 9) % 5, pb = d / 45;
  core_.Allocate(WindowFor(Get32(props.data() + 1), out_size, limits), lc + lp);
  core_.SetProperties(lc, lp, pb);
  core_.ResetState();
  core_.ResetDictionary();
}

// May return less than asked, since one call does not cross the end of the window.
size_t LzmaStream::Read(uint8_t* buffer, size_t size) {
  if (left_ == 0 || size == 0) return 0;
  if (!started_) {
    input_.Fill(1 << 20);
    if (input_.Available() < 5) Fail("LZMA data is truncated");
    input_.pos = core_.InitRange(input_.pos);
    started_ = true;
  }
  if (core_.dic_pos == core_.dic_size) core_.dic_pos = 0;
  size_t start = core_.dic_pos;
  size_t limit = start + size_t(std::min<uint64_t>({uint64_t(size), left_, uint64_t(core_.dic_size - start)}));
  while (core_.dic_pos < limit) {
    // The decoder stops at a symbol that would start within 64 bytes of the end of the bytes
    // read; one that stopped exactly there made no progress, so refill at 64 too.
    if (input_.Available() <= 64 && !input_.eof) input_.Fill(1 << 20);
    // At the end of input the limit is one past it, because the range coder can still hold symbols
    // after its last byte is read. Going beyond the end then means truncation.
    const uint8_t* in_limit = input_.eof ? input_.end + 1 : input_.end - 64;
    input_.pos = core_.Decode(input_.pos, in_limit, limit);
    if (input_.pos > input_.end) Fail("LZMA data is truncated");
    if (core_.end_marker) {
      if (core_.dic_pos < limit) Fail("LZMA data ended early");
      break;
    }
  }
  size_t n = core_.dic_pos - start;
  std::memcpy(buffer, core_.dic + start, n);
  left_ -= n;
  return n;
}

// Properties arrive with the chunks, where lc + lp above 4 is refused, so probabilities for 4 are
// enough.
Lzma2Stream::Lzma2Stream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size,
                         const Limits& limits)
    : in_(std::move(in)), input_(*in_, 1 << 18), left_(out_size) {
  if (props.size() < 1) Fail("LZMA2 properties are missing");
  core_.Allocate(WindowFor(Lzma2DictionarySize(props[0]), out_size, limits), 4);
}

// Here out is the window itself, and window only limits how far back matches may reach.
Lzma2Stream::Lzma2Stream(std::unique_ptr<InStream> in, uint8_t* out, size_t size, size_t window)
    : in_(std::move(in)), input_(*in_, 1 << 18), left_(size) {
  core_.Adopt(out, std::max<size_t>(size, 1), 4, uint32_t(std::min<size_t>(window, 0xFFFFFFFFu)));
}

size_t Lzma2Window(const std::vector<uint8_t>& props, uint64_t out_size, const Limits& limits) {
  if (props.size() < 1) Fail("LZMA2 properties are missing");
  return WindowFor(Lzma2DictionarySize(props[0]), out_size, limits);
}

// Call only when the previous chunk is used up. Control 0 ends the data, 1 and 2 start stored
// chunks, and 0x80 and up start LZMA chunks.
void Lzma2Stream::NextChunk() {
  uint8_t control = input_.Byte();
  if (control == 0) {
    finished_ = true;
    return;
  }
  if (control == 1 || control == 2) {
    if (control == 1) {
      core_.ResetDictionary();
      need_dic_reset_ = false;
      // The next LZMA chunk must then bring properties, which also resets the state, so no
      // distance from before the reset is reused.
      need_props_ = true;  // as the reference decoders require
    } else if (need_dic_reset_) {
      Fail("LZMA2 data is damaged");
    }
    uint32_t size = (uint32_t(input_.Byte()) << 8) | input_.Byte();
    chunk_unpacked_ = size + 1;
    chunk_lzma_ = false;
    return;
  }
  if (control < 0x80) Fail("LZMA2 data is damaged");
  // The low five control bits extend the size to 21 bits, up to 2 MiB.
  uint32_t unpacked = ((uint32_t(control & 0x1F) << 16) | (uint32_t(input_.Byte()) << 8)) + 1;
  unpacked += input_.Byte();
  uint32_t packed = ((uint32_t(input_.Byte()) << 8) | input_.Byte()) + 1;
  // 0 keeps everything, 1 resets the state, 2 also sets new properties, and 3 resets the
  // dictionary as well.
  unsigned mode = (control >> 5) & 3;
  if (mode == 3) {
    core_.ResetDictionary();
    need_dic_reset_ = false;
  } else if (need_dic_reset_) {
    Fail("LZMA2 data is damaged");
  }
  if (mode >= 2) {
    unsigned d = input_.Byte();
    if (d >= 9 * 5 * 5) Fail("LZMA2 properties are damaged");
    unsigned lc = d % 9, lp = (d / 9) % 5, pb = d / 45;
    if (lc + lp > 4) Fail("LZMA2 properties are damaged");
    core_.SetProperties(lc, lp, pb);
    need_props_ = false;
  } else if (need_props_) {
    Fail("LZMA2 data is damaged");
  }
  if (mode >= 1) core_.ResetState();
  // The whole chunk is buffered at once. chunk_end_ points into that buffer, and nothing more is
  // read into it until the chunk is finished.
  input_.Fill(packed);
  if (input_.Available() < packed) Fail("LZMA2 data is truncated");
  if (packed < 5) Fail("LZMA2 data is damaged");
  chunk_end_ = input_.pos + packed;
  input_.pos = core_.InitRange(input_.pos);
  core_.end_marker = false;
  chunk_unpacked_ = unpacked;
  chunk_lzma_ = true;
}

size_t Lzma2Stream::Read(uint8_t* buffer, size_t size) {
  if (size == 0) return 0;
  while (chunk_unpacked_ == 0) {
    if (finished_) {
      if (left_ != 0) Fail("LZMA2 data ended early");
      return 0;
    }
    if (chunk_lzma_ && input_.pos != chunk_end_) {
      // Tolerate nothing: a chunk must use exactly its packed bytes.
      Fail("LZMA2 data is damaged");
    }
    NextChunk();
    if (finished_) continue;
    // Also keeps an adopted buffer from being overrun, as the space left in it equals left_.
    if (chunk_unpacked_ > left_) Fail("LZMA2 data is longer than declared");
  }
  if (core_.dic_pos == core_.dic_size) core_.dic_pos = 0;
  size_t start = core_.dic_pos;
  size_t n = std::min<size_t>({size, size_t(chunk_unpacked_), core_.dic_size - start});
  if (chunk_lzma_) {
    // The limit lies one past the chunk because the last symbols may need no further input.
    input_.pos = core_.Decode(input_.pos, chunk_end_ + 1, start + n);
    if (input_.pos > chunk_end_ || core_.end_marker) Fail("LZMA2 data is damaged");
    n = core_.dic_pos - start;
    if (n == 0) Fail("LZMA2 data is damaged");
  } else {
    input_.Fill(n);
    if (input_.Available() < n) Fail("LZMA2 data is truncated");
    core_.PutStored(input_.pos, n);
    input_.pos += n;
  }
  chunk_unpacked_ -= uint32_t(n);
  left_ -= n;
  // A caller reading straight into the adopted buffer already has the bytes in place.
  if (buffer != core_.dic + start) std::memcpy(buffer, core_.dic + start, n);
  return n;
}

}  // namespace orv
