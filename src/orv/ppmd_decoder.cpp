/*
 * Decodes a PPMd stream to bytes with an adaptive model that predicts each byte from the bytes
 * before it. PpmdStream::Read asks PpmdModel::Decode for one symbol at a time; the model reads
 * PpmdRange, searches the current context, falls back to shorter ones on an escape, then updates
 * its counts and picks the next context. Everything the model learns lives in one fixed memory
 * block, and when an allocation in it fails the model restarts from scratch. Range coder and model
 * state carry over between reads, so a stream must be read in order, and damaged or short input
 * raises ArchiveError.
 */
#include "ppmd_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {
namespace {

// A unit holds one Context or two 6-byte States, so n symbols take (n + 1) / 2 units.
constexpr uint32_t kUnit = 12;          // bytes per allocation unit
constexpr unsigned kIndexes = 38;       // block sizes of the allocator
constexpr unsigned kMaxOrder = 64;
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kPeriodBits = 7;
constexpr unsigned kBinScale = 1u << 14;
constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kMinMemory = 1u << 11;
// Leaves room for the alignment bytes (up to 4) and the extra list-head unit, so that offsets up
// to the end of the block still fit 32 bits.
constexpr uint32_t kMaxMemory = 0xFFFFFFFFu - 12 * 3;

const uint16_t kInitBinEscape[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
const uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

#if defined(__GNUC__)
// The same bytes are used in turn as State, Context, Node and list link, which strict aliasing
// rules would otherwise let the compiler reorder.
#define ORV_ALIAS __attribute__((may_alias))
#define ORV_INLINE inline __attribute__((always_inline))
#define ORV_NOINLINE __attribute__((noinline))
#else
#define ORV_ALIAS
#define ORV_INLINE inline
#define ORV_NOINLINE
#endif

// The model's records live in one byte block and refer to each other by offsets into it.
struct ORV_ALIAS State {
  uint8_t symbol;
  uint8_t freq;
  // Split in two halves so that the record needs 2-byte alignment and stays 6 bytes long; a
  // uint32_t member would pad it.
  uint16_t successor_low;
  uint16_t successor_high;
  uint32_t Successor() const { return successor_low | (uint32_t(successor_high) << 16); }
  void SetSuccessor(uint32_t v) {
    successor_low = uint16_t(v);
    successor_high = uint16_t(v >> 16);
  }
};
static_assert(sizeof(State) == 6);

// A context: its symbols (a State array, or the one State kept inside it from offset 2),
// their total frequency and the context one byte shorter.
struct ORV_ALIAS Context {
  uint16_t num_stats;
  uint16_t summ_freq;
  uint32_t stats;
  uint32_t suffix;
  // Lies over summ_freq and stats, leaving num_stats and suffix intact. It is valid while
  // num_stats is 1; writing stats or summ_freq destroys it, so copy the State out first.
  State* One() { return reinterpret_cast<State*>(reinterpret_cast<uint8_t*>(this) + 2); }
};
static_assert(sizeof(Context) == 12);

// A free block while the allocator joins neighbours: stamp 0 marks it free (the first two
// bytes of a context or a State array are never 0).
struct ORV_ALIAS Node {
  // Used while blocks are being joined. In the ordinary free lists the first four bytes hold the
  // offset of the next block instead.
  uint16_t stamp;
  uint16_t nu;
  uint32_t next;
  uint32_t prev;
};

// Secondary escape estimation.
struct See {
  uint16_t summ;
  uint8_t shift;
  uint8_t count;
  // The estimate is summ >> shift, so doubling summ while raising shift keeps it and makes later
  // changes weigh less. From shift 3 and count 4, the fourth call gives shift 4 and count 24, then
  // 48 and so on until shift reaches kPeriodBits.
  void Update() {
    if (shift < kPeriodBits && --count == 0) {
      summ = uint16_t(summ << 1);
      count = uint8_t(3 << shift++);
    }
  }
};

}  // namespace

// The range decoder of 7z's PPMd.
struct PpmdRange {
  InputBuffer& in;
  uint32_t range = 0xFFFFFFFFu;
  uint32_t code = 0;

  uint8_t Byte() {
    if (in.pos == in.end || !in.pos) {
      in.Fill(1 << 16);
      if (in.pos == in.end) Fail("PPMd data is truncated");
    }
    return *in.pos++;
  }
  // The first byte must be 0 and the next four form the code, high byte first. The code has to
  // stay below the range, so a value equal to the starting range is rejected.
  void Init() {
    if (Byte() != 0) Fail("PPMd data is damaged");
    for (int i = 0; i < 4; i++) code = (code << 8) | Byte();
    if (code == 0xFFFFFFFFu) Fail("PPMd data is damaged");
  }
  // Leaves the divided range behind, so the Decode that follows must use the same total. Rounding
  // or damaged data can give a result of total or more, which callers have to check.
  uint32_t Threshold(uint32_t total) { return code / (range /= total); }
  // Two bytes are enough: from a range of at least 1 << 24, dividing by a total below 1 << 16
  // leaves at least 1 << 8, and two shifts bring that back to 1 << 24.
  void Normalize() {
    if (range < kTop) {
      code = (code << 8) | Byte();
      range <<= 8;
      if (range < kTop) {
        code = (code << 8) | Byte();
        range <<= 8;
      }
    }
  }
  void Decode(uint32_t start, uint32_t size) {
    code -= start * range;
    range *= size;
    Normalize();
  }
  // `size0` is the probability of a 0 bit out of 1 << 14. With range 1 << 24 and size0 8192, the
  // bound is 1024 * 8192, half the range.
  unsigned Bit(uint32_t size0) {
    uint32_t bound = (range >> 14) * size0;
    unsigned bit;
    if (code < bound) {
      bit = 0;
      range = bound;
    } else {
      bit = 1;
      code -= bound;
      range -= bound;
    }
    Normalize();
    return bit;
  }
};

// Memory runs from the text at the bottom, through a gap up to units_start_, to the units. Inside
// the units, lo_unit_ to hi_unit_ is untouched space: symbol arrays are cut from its low end and
// contexts from its high end. A successor below units_start_ is a text position; one above it is a
// context.
class PpmdModel {
 public:
  PpmdModel(uint32_t size, unsigned max_order);
  // A byte, -1 at the end mark, -2 on damage. Inlined into the reading loop, with the
  // small updates that follow a symbol found in the first context; escapes are out of line.
  inline int Decode(PpmdRange& rc);

 private:
  uint8_t* Ptr(uint32_t ref) const { return base_ + ref; }
  uint32_t Ref(const void* p) const { return uint32_t(static_cast<const uint8_t*>(p) - base_); }
  Context* Ctx(uint32_t ref) const { return reinterpret_cast<Context*>(base_ + ref); }
  State* Stats(const Context* c) const { return reinterpret_cast<State*>(base_ + c->stats); }
  Context* Suffix(const Context* c) const { return Ctx(c->suffix); }
  Node* NodeAt(uint32_t ref) const { return reinterpret_cast<Node*>(base_ + ref); }
  unsigned I2U(unsigned index) const { return index_to_units_[index]; }
  // The smallest size class that holds `nu` units, for nu from 1 to 128.
  unsigned U2I(unsigned nu) const { return units_to_index_[nu - 1]; }

  // The link to the next free block is stored in the block's own first four bytes; offset 0 ends
  // the list.
  void InsertNode(uint32_t node, unsigned index) {
    std::memcpy(Ptr(node), &free_list_[index], 4);
    free_list_[index] = node;
  }
  uint32_t RemoveNode(unsigned index) {
    uint32_t node = free_list_[index];
    std::memcpy(&free_list_[index], Ptr(node), 4);
    return node;
  }
  void SplitBlock(uint32_t block, unsigned old_index, unsigned new_index);
  void GlueFreeBlocks();
  uint32_t AllocUnitsRare(unsigned index);
  uint32_t AllocUnits(unsigned index);
  uint32_t ShrinkUnits(uint32_t old_block, unsigned old_nu, unsigned new_nu);
  void Restart();
  Context* CreateSuccessors(bool skip);
  void UpdateModel();
  void Rescale();
  void NextContext();
  void Update1();
  void Update1First();
  void Update2();
  void UpdateBin();
  See* MakeEscapeFreq(unsigned masked, uint32_t* escape_freq);
  // After an escape from min_context_: the shorter contexts, without the symbols seen.
  int DecodeEscaped(PpmdRange& rc);

  std::unique_ptr<LargeBlock> memory_;
  uint8_t* base_ = nullptr;
  uint32_t size_ = 0, align_ = 0;
  uint32_t text_ = 0, units_start_ = 0, lo_unit_ = 0, hi_unit_ = 0;
  uint32_t glue_count_ = 0;
  uint32_t free_list_[kIndexes] = {};
  uint8_t index_to_units_[kIndexes];
  uint8_t units_to_index_[128];
  uint8_t ns_to_index_[256], ns_to_bs_index_[256], hb_to_flag_[256];
  See dummy_see_{}, see_[25][16]{};
  uint16_t bin_summ_[128][64];
  Context* min_context_ = nullptr;
  Context* max_context_ = nullptr;
  State* found_state_ = nullptr;
  unsigned order_fall_ = 0, init_escape_ = 0, prev_success_ = 0, max_order_ = 0, hi_bits_flag_ = 0;
  int32_t run_length_ = 0, init_run_length_ = 0;
};

PpmdModel::PpmdModel(uint32_t size, unsigned max_order) : size_(size), max_order_(max_order) {
  // Builds the block sizes 1 to 4 by one, 6 to 12 by two, 15 to 24 by three and 28 to 128 by four
  // units. A request between two sizes maps to the larger: 5 units take the 6-unit class.
  for (unsigned i = 0, k = 0; i < kIndexes; i++) {
    unsigned step = i >= 12 ? 4 : (i >> 2) + 1;
    do units_to_index_[k++] = uint8_t(i);
    while (--step);
    index_to_units_[i] = uint8_t(k);
  }
  // Indexed by a symbol count less one, in classes 1, 2, 3 to 11 and 12 or more. Values are
  // doubled because bit 0 of the bin_summ_ column is prev_success_.
  ns_to_bs_index_[0] = 0 << 1;
  ns_to_bs_index_[1] = 1 << 1;
  std::memset(ns_to_bs_index_ + 2, 2 << 1, 9);
  std::memset(ns_to_bs_index_ + 11, 3 << 1, 256 - 11);
  unsigned i = 0;
  for (; i < 3; i++) ns_to_index_[i] = uint8_t(i);
  // Runs grow by one each time: 3 maps to 3, 4 and 5 to 4, 6 to 8 to 5. The last run, 234 to 255,
  // maps to 24, which matches the 25 rows of see_.
  for (unsigned m = i, k = 1; i < 256; i++) {
    ns_to_index_[i] = uint8_t(m);
    if (--k == 0) k = (++m) - 2;
  }
  std::memset(hb_to_flag_, 0, 0x40);
  std::memset(hb_to_flag_ + 0x40, 8, 0x100 - 0x40);
  // With shift already at kPeriodBits, Update leaves this entry alone.
  dummy_see_.shift = kPeriodBits;
  dummy_see_.summ = 0;
  dummy_see_.count = 64;

  // The text grows from the bottom, the units from the top; one more unit past the end
  // serves as the list head while free blocks are joined.
  align_ = 4 - (size & 3);
  // align_ is 1 to 4, never 0, so offset 0 is free to mean "none". It also makes align_ + size a
  // multiple of 4, and with it the offset of each unit: size 2049 gives 3 and 2052.
  memory_ = std::make_unique<LargeBlock>(size_t(align_) + size + kUnit);
  base_ = memory_->data();
  Restart();
}

// Keeps the first part for the caller and frees the rest. A rest that is no class size is cut in
// two: 27 units become 24 and 3. The second piece is at most 3 units, and for those sizes the
// class index is the size less one.
void PpmdModel::SplitBlock(uint32_t block, unsigned old_index, unsigned new_index) {
  unsigned nu = I2U(old_index) - I2U(new_index);
  uint32_t rest = block + I2U(new_index) * kUnit;
  unsigned i = U2I(nu);
  if (I2U(i) != nu) {
    unsigned k = I2U(--i);
    InsertNode(rest + k * kUnit, nu - k - 1);
  }
  InsertNode(rest, i);
}

void PpmdModel::GlueFreeBlocks() {
  const uint32_t head = align_ + size_;
  uint32_t n = head;
  // The next joining waits until 255 searches have found no larger free block.
  glue_count_ = 255;
  // A doubly linked ring of every free block, each stamped free with its size.
  for (unsigned i = 0; i < kIndexes; i++) {
    uint16_t nu = uint16_t(I2U(i));
    uint32_t next = free_list_[i];
    free_list_[i] = 0;
    while (next != 0) {
      Node* node = NodeAt(next);
      node->next = n;
      NodeAt(n)->prev = next;
      n = next;
      // The old link sits in the bytes of stamp and nu, so it must be read before they are
      // written; next and prev lie behind it and can be set first.
      std::memcpy(&next, node, 4);
      node->stamp = 0;
      node->nu = nu;
    }
  }
  // A nonzero stamp on the head stops a block at the top of memory from joining past the end.
  NodeAt(head)->stamp = 1;
  NodeAt(head)->next = n;
  NodeAt(n)->prev = head;
  if (lo_unit_ != hi_unit_) NodeAt(lo_unit_)->stamp = 1;  // the unallocated gap is not free

  // Join each block with the free blocks right after it.
  while (n != head) {
    Node* node = NodeAt(n);
    uint32_t nu = node->nu;
    for (;;) {
      Node* node2 = NodeAt(n + nu * kUnit);
      nu += node2->nu;
      // The joined size must also fit the 16-bit nu.
      if (node2->stamp != 0 || nu >= 0x10000) break;
      NodeAt(node2->prev)->next = node2->next;
      NodeAt(node2->next)->prev = node2->prev;
      node->nu = uint16_t(nu);
    }
    n = node->next;
  }

  // Back into the lists, cut to the allocator's sizes.
  for (n = NodeAt(head)->next; n != head;) {
    Node* node = NodeAt(n);
    uint32_t next = node->next;
    uint32_t at = n;
    unsigned nu = node->nu;
    for (; nu > 128; nu -= 128, at += 128 * kUnit) InsertNode(at, kIndexes - 1);
    unsigned i = U2I(nu);
    if (I2U(i) != nu) {
      unsigned k = I2U(--i);
      InsertNode(at + k * kUnit, nu - k - 1);
    }
    InsertNode(at, i);
    n = next;
  }
}

// Tries, in order, joining free blocks when that is due, splitting a block of a larger class, and
// taking space from the gap above the text. Returns 0 when all fail, on which the callers give up
// and the model restarts.
uint32_t PpmdModel::AllocUnitsRare(unsigned index) {
  if (glue_count_ == 0) {
    GlueFreeBlocks();
    if (free_list_[index] != 0) return RemoveNode(index);
  }
  unsigned i = index;
  do {
    if (++i == kIndexes) {
      uint32_t bytes = I2U(index) * kUnit;
      glue_count_--;
      // Strictly greater, so at least one byte stays between the text and the units.
      if (units_start_ - text_ > bytes) {
        units_start_ -= bytes;
        return units_start_;
      }
      return 0;
    }
  } while (free_list_[i] == 0);
  uint32_t block = RemoveNode(i);
  SplitBlock(block, i, index);
  return block;
}

uint32_t PpmdModel::AllocUnits(unsigned index) {
  if (free_list_[index] != 0) return RemoveNode(index);
  uint32_t bytes = I2U(index) * kUnit;
  if (bytes <= hi_unit_ - lo_unit_) {
    uint32_t block = lo_unit_;
    lo_unit_ += bytes;
    return block;
  }
  return AllocUnitsRare(index);
}

// Moves the data into a free block of the smaller class if there is one, which keeps the larger
// block whole; otherwise cuts the block in place. The caller must store the returned offset.
uint32_t PpmdModel::ShrinkUnits(uint32_t old_block, unsigned old_nu, unsigned new_nu) {
  unsigned i0 = U2I(old_nu), i1 = U2I(new_nu);
  if (i0 == i1) return old_block;
  if (free_list_[i1] != 0) {
    uint32_t block = RemoveNode(i1);
    std::memcpy(Ptr(block), Ptr(old_block), new_nu * kUnit);
    InsertNode(old_block, i0);
    return block;
  }
  SplitBlock(old_block, i0, i1);
  return old_block;
}

void PpmdModel::Restart() {
  std::memset(free_list_, 0, sizeof free_list_);
  text_ = align_;
  hi_unit_ = text_ + size_;
  // About seven eighths go to units. For the minimum size 2048 that is 21 * 7 * 12 = 1764 bytes,
  // enough for the 1536 bytes of the first symbol array and its 12-byte context.
  lo_unit_ = units_start_ = hi_unit_ - size_ / 8 / kUnit * 7 * kUnit;
  glue_count_ = 0;

  order_fall_ = max_order_;
  // Negative at the start, for example -7 for order 6. UpdateBin turns the sign into bit 5 of the
  // bin_summ_ column through Decode's shift by 26.
  run_length_ = init_run_length_ = -int32_t(max_order_ < 12 ? max_order_ : 12) - 1;
  prev_success_ = 0;

  hi_unit_ -= kUnit;
  min_context_ = max_context_ = Ctx(hi_unit_);
  min_context_->suffix = 0;
  min_context_->num_stats = 256;
  // One for each symbol and one for the escape.
  min_context_->summ_freq = 256 + 1;
  found_state_ = reinterpret_cast<State*>(Ptr(lo_unit_));
  min_context_->stats = lo_unit_;
  lo_unit_ += (256 / 2) * kUnit;
  for (unsigned i = 0; i < 256; i++) {
    State* s = &found_state_[i];
    s->symbol = uint8_t(i);
    s->freq = 1;
    s->SetSuccessor(0);
  }
  for (unsigned i = 0; i < 128; i++)
    for (unsigned k = 0; k < 8; k++) {
      // Row i belongs to frequency i + 1, so the more often a symbol was seen, the smaller its
      // starting escape share. The loop over m gives the same start to all settings of the upper
      // three column bits.
      uint16_t v = uint16_t(kBinScale - kInitBinEscape[k] / (i + 2));
      for (unsigned m = 0; m < 64; m += 8) bin_summ_[i][k + m] = v;
    }
  for (unsigned i = 0; i < 25; i++)
    for (unsigned k = 0; k < 16; k++) {
      See& s = see_[i][k];
      s.shift = kPeriodBits - 4;
      // The estimate starts at 5 * i + 10: row 0 stores 80, and 80 >> 3 is 10.
      s.summ = uint16_t((5 * i + 10) << s.shift);
      s.count = 4;
    }
}

// Turns a text position into real contexts. It walks to shorter contexts while the symbol's
// successor is still that same position, collecting the States, then makes a one-symbol child for
// each, shortest first, so that each child's suffix exists already. With `skip` the found State is
// left to the caller to link. Returns null when memory runs out.
Context* PpmdModel::CreateSuccessors(bool skip) {
  Context* c = min_context_;
  const uint32_t up_branch = found_state_->Successor();
  State* ps[kMaxOrder];
  unsigned count = 0;
  if (!skip) ps[count++] = found_state_;
  while (c->suffix) {
    c = Suffix(c);
    State* s;
    if (c->num_stats != 1) {
      for (s = Stats(c); s->symbol != found_state_->symbol; s++) {
      }
    } else {
      s = c->One();
    }
    // A different successor is a context that exists already and becomes the suffix of the first
    // new child.
    uint32_t successor = s->Successor();
    if (successor != up_branch) {
      c = Ctx(successor);
      if (count == 0) return c;
      break;
    }
    if (count >= kMaxOrder) Fail("PPMd data is damaged");
    ps[count++] = s;
  }

  State up;
  // The byte at the text position is the one that followed last time, so it is the child's single
  // symbol.
  up.symbol = *Ptr(up_branch);
  up.SetSuccessor(up_branch + 1);
  if (c->num_stats == 1) {
    up.freq = c->One()->freq;
  } else {
    State* s;
    for (s = Stats(c); s->symbol != up.symbol; s++) {
    }
    uint32_t cf = s->freq - 1u;
    uint32_t s0 = c->summ_freq - c->num_stats - cf;
    if (2 * cf > s0 && s0 == 0) Fail("PPMd data is damaged");
    // Scales the symbol's frequency in the parent to a small start value. With cf 4 and s0 12, 8
    // <= 12 and 20 > 12 give 2; with cf 12 and s0 6, 41 / 12 gives 1 + 3 = 4.
    up.freq = uint8_t(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
  }

  do {
    uint32_t c1;
    if (hi_unit_ != lo_unit_) {
      hi_unit_ -= kUnit;
      c1 = hi_unit_;
    } else if (free_list_[0] != 0) {
      c1 = RemoveNode(0);
    } else {
      c1 = AllocUnitsRare(0);
      if (c1 == 0) return nullptr;
    }
    Context* child = Ctx(c1);
    child->num_stats = 1;
    *child->One() = up;
    child->suffix = Ref(c);
    ps[--count]->SetSuccessor(c1);
    c = child;
  } while (count != 0);
  return c;
}

// Learns the symbol just found in min_context_: raises it in the next shorter context, adds it to
// the longer contexts from max_context_ down that lacked it, then moves to the following context.
// Any failed allocation ends in Restart, after which no earlier State or Context pointer may be
// used.
void PpmdModel::UpdateModel() {
  uint32_t f_successor = found_state_->Successor();
  const uint8_t symbol = found_state_->symbol;

  if (found_state_->freq < kMaxFreq / 4 && min_context_->suffix != 0) {
    Context* c = Suffix(min_context_);
    if (c->num_stats == 1) {
      State* s = c->One();
      if (s->freq < 32) s->freq++;
    } else {
      State* s = Stats(c);
      if (s->symbol != symbol) {
        do s++;
        while (s->symbol != symbol);
        if (s[0].freq >= s[-1].freq) {
          std::swap(s[0], s[-1]);
          s--;
        }
      }
      if (s->freq < kMaxFreq - 9) {
        s->freq += 2;
        c->summ_freq += 2;
      }
    }
  }

  if (order_fall_ == 0) {
    min_context_ = max_context_ = CreateSuccessors(true);
    if (min_context_ == nullptr) {
      Restart();
      return;
    }
    found_state_->SetSuccessor(Ref(min_context_));
    return;
  }

  *Ptr(text_++) = symbol;
  // The position after the symbol stands in for a context until the same path is met again.
  uint32_t successor = text_;
  if (text_ >= units_start_) {
    Restart();
    return;
  }

  if (f_successor) {
    if (f_successor <= successor) {  // still the text after the symbol: make it a context
      Context* cs = CreateSuccessors(false);
      if (cs == nullptr) {
        Restart();
        return;
      }
      f_successor = Ref(cs);
    }
    // Back at full order, new entries point straight to the context, so the text byte just stored
    // can be given back.
    if (--order_fall_ == 0) {
      successor = f_successor;
      text_ -= (max_context_ != min_context_);
    }
  } else {
    found_state_->SetSuccessor(successor);
    f_successor = Ref(min_context_);
  }

  const unsigned ns = min_context_->num_stats;
  const uint32_t s0 = min_context_->summ_freq - ns - (found_state_->freq - 1u);
  const unsigned found_freq = found_state_->freq;

  for (Context* c = max_context_; c != min_context_; c = Suffix(c)) {
    unsigned ns1 = c->num_stats;
    if (ns1 != 1) {
      // Two symbols share a unit, so an even count means no free slot. Going from 8 to 9 symbols
      // moves from the 4-unit to the 6-unit class; from 10 to 11 still fits the 6-unit block.
      if ((ns1 & 1) == 0) {  // full: one unit more
        unsigned old_nu = ns1 >> 1;
        unsigned i = U2I(old_nu);
        if (i != U2I(old_nu + 1)) {
          uint32_t block = AllocUnits(i + 1);
          if (block == 0) {
            Restart();
            return;
          }
          uint32_t old_block = c->stats;
          std::memcpy(Ptr(block), Ptr(old_block), old_nu * kUnit);
          InsertNode(old_block, i);
          c->stats = block;
        }
      }
      // Adds up to 3 when the context has far fewer symbols than min_context_: with ns 9, ns1 2
      // and summ_freq 10 both terms apply and the sum becomes 13.
      c->summ_freq = uint16_t(c->summ_freq + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (c->summ_freq <= 8 * ns1)));
    } else {
      uint32_t block = AllocUnits(0);
      if (block == 0) {
        Restart();
        return;
      }
      State* s = reinterpret_cast<State*>(Ptr(block));
      *s = *c->One();
      // The single State had to be copied first, because stats overlays it.
      c->stats = block;
      if (s->freq < kMaxFreq / 4 - 1)
        s->freq = uint8_t(s->freq << 1);
      else
        s->freq = kMaxFreq - 4;
      c->summ_freq = uint16_t(s->freq + init_escape_ + (ns > 3));
    }
    // Gives the new symbol a frequency from 1 to 7 by how likely it was in min_context_. With s0
    // 12 and summ_freq 10, sf is 22: found_freq 2 gives cf 64 and frequency 2, found_freq 5 gives
    // cf 160 and frequency 4.
    uint32_t cf = 2 * found_freq * (c->summ_freq + 6u);
    uint32_t sf = s0 + c->summ_freq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->summ_freq += 3;
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c->summ_freq = uint16_t(c->summ_freq + cf);
    }
    State* s = Stats(c) + ns1;
    s->SetSuccessor(successor);
    s->symbol = symbol;
    s->freq = uint8_t(cf);
    c->num_stats = uint16_t(ns1 + 1);
  }
  max_context_ = min_context_ = Ctx(f_successor);
}

// Halves the frequencies of min_context_ once one passes kMaxFreq, re-sorting as it goes, and
// leaves found_state_ on the symbol moved to the front.
void PpmdModel::Rescale() {
  State* stats = Stats(min_context_);
  State* s = found_state_;
  // The found symbol to the front.
  if (s != stats) {
    State tmp = *s;
    do s[0] = s[-1];
    while (--s != stats);
    *s = tmp;
  }
  unsigned esc_freq = min_context_->summ_freq - s->freq;
  s->freq += 4;
  // Below full order halving rounds up, so a frequency of 1 stays 1; at full order it becomes 0
  // and the symbol is dropped.
  unsigned adder = order_fall_ != 0;
  s->freq = uint8_t((s->freq + adder) >> 1);
  unsigned sum_freq = s->freq;

  unsigned i = min_context_->num_stats - 1;
  do {
    esc_freq -= (++s)->freq;
    s->freq = uint8_t((s->freq + adder) >> 1);
    sum_freq += s->freq;
    if (s[0].freq > s[-1].freq) {  // keep the order by frequency
      State* s1 = s;
      State tmp = *s1;
      do s1[0] = s1[-1];
      while (--s1 != stats && tmp.freq > s1[-1].freq);
      *s1 = tmp;
    }
  } while (--i);

  // The array is sorted, so the zeros are all at its end. Each dropped symbol adds one to the
  // escape share.
  if (s->freq == 0) {  // drop the symbols that fell to zero
    unsigned num_stats = min_context_->num_stats;
    do i++;
    while ((--s)->freq == 0);
    esc_freq += i;
    min_context_->num_stats = uint16_t(min_context_->num_stats - i);
    if (min_context_->num_stats == 1) {
      // Copied before the array is freed, since the free-list link overwrites its first bytes.
      State tmp = *stats;
      do {
        tmp.freq = uint8_t(tmp.freq - (tmp.freq >> 1));
        esc_freq >>= 1;
      } while (esc_freq > 1);
      InsertNode(Ref(stats), U2I((num_stats + 1) >> 1));
      *(found_state_ = min_context_->One()) = tmp;
      return;
    }
    unsigned n0 = (num_stats + 1) >> 1, n1 = (min_context_->num_stats + 1u) >> 1;
    if (n0 != n1) min_context_->stats = ShrinkUnits(Ref(stats), n0, n1);
  }
  min_context_->summ_freq = uint16_t(sum_freq + esc_freq - (esc_freq >> 1));
  found_state_ = Stats(min_context_);
}

// Estimates the escape's frequency among the symbols not yet excluded. The amount is taken out of
// summ here, and DecodeEscaped adds the whole total back if another escape follows, so escapes
// raise the estimate and hits lower it. The result is at least 1.
See* PpmdModel::MakeEscapeFreq(unsigned masked, uint32_t* escape_freq) {
  const unsigned ns = min_context_->num_stats;
  if (ns == 256) {
    *escape_freq = 1;
    return &dummy_see_;
  }
  const unsigned non_masked = ns - masked;
  See* see = see_[ns_to_index_[non_masked - 1]] +
             (non_masked < unsigned(Suffix(min_context_)->num_stats) - ns) +
             2 * unsigned(min_context_->summ_freq < 11 * ns) + 4 * unsigned(masked > non_masked) + hi_bits_flag_;
  unsigned r = see->summ >> see->shift;
  see->summ = uint16_t(see->summ - r);
  *escape_freq = r + (r == 0);
  return see;
}

ORV_INLINE void PpmdModel::NextContext() {
  uint32_t c = found_state_->Successor();
  // Above text_ the successor is a real context, so at full order nothing needs adding to the
  // model.
  if (order_fall_ == 0 && c > text_) {
    min_context_ = max_context_ = Ctx(c);
  } else {
    UpdateModel();
  }
}

ORV_INLINE void PpmdModel::Update1() {
  State* s = found_state_;
  s->freq += 4;
  min_context_->summ_freq += 4;
  // Without a swap the frequency is no higher than its neighbour's, so the limit is checked only
  // here. s[-1] exists because the first symbol goes through Update1First.
  if (s[0].freq > s[-1].freq) {
    std::swap(s[0], s[-1]);
    found_state_ = --s;
    if (s->freq > kMaxFreq) Rescale();
  }
  NextContext();
}

ORV_INLINE void PpmdModel::Update1First() {
  // Must be taken before the frequencies are raised.
  prev_success_ = (2u * found_state_->freq > min_context_->summ_freq);
  run_length_ += int32_t(prev_success_);
  min_context_->summ_freq += 4;
  if ((found_state_->freq += 4) > kMaxFreq) Rescale();
  NextContext();
}

void PpmdModel::Update2() {
  found_state_->freq += 4;
  min_context_->summ_freq += 4;
  if (found_state_->freq > kMaxFreq) Rescale();
  run_length_ = init_run_length_;
  // Goes straight to UpdateModel because the escape has raised order_fall_ above 0.
  UpdateModel();
}

ORV_INLINE void PpmdModel::UpdateBin() {
  // Stops at 128, the last row of bin_summ_.
  found_state_->freq = uint8_t(found_state_->freq + (found_state_->freq < 128 ? 1 : 0));
  prev_success_ = 1;
  run_length_++;
  NextContext();
}

ORV_INLINE int PpmdModel::Decode(PpmdRange& rc) {
  if (min_context_->num_stats != 1) {
    State* s = Stats(min_context_);
    uint32_t count = rc.Threshold(min_context_->summ_freq);
    uint32_t hi = s->freq;
    if (count < hi) {
      rc.Decode(0, s->freq);
      found_state_ = s;
      // Saved first, as the update may move the State or restart the model.
      uint8_t symbol = s->symbol;
      Update1First();
      return symbol;
    }
    prev_success_ = 0;
    unsigned i = min_context_->num_stats - 1;
    do {
      if ((hi += (++s)->freq) > count) {
        rc.Decode(hi - s->freq, s->freq);
        found_state_ = s;
        uint8_t symbol = s->symbol;
        Update1();
        return symbol;
      }
    } while (--i);
    if (count >= min_context_->summ_freq) return -2;
    // found_state_ is still the previous symbol here.
    hi_bits_flag_ = hb_to_flag_[found_state_->symbol];
    rc.Decode(hi, min_context_->summ_freq - hi);
  } else {
    State* one = min_context_->One();
    uint16_t* prob =
        &bin_summ_[one->freq - 1u][prev_success_ + ns_to_bs_index_[Suffix(min_context_)->num_stats - 1u] +
                                   (hi_bits_flag_ = hb_to_flag_[found_state_->symbol]) + 2 * hb_to_flag_[one->symbol] +
                                   ((run_length_ >> 26) & 0x20)];
    // The probability moves by about 1/128 of the distance: 8192 becomes 8256 on a hit and 8128 on
    // an escape. It stays below 1 << 14, so the shift by 10 below gives an index of 0 to 15.
    if (rc.Bit(*prob) == 0) {
      *prob = uint16_t(*prob + (1u << 7) - ((*prob + (1u << 5)) >> 7));
      found_state_ = one;
      uint8_t symbol = one->symbol;
      UpdateBin();
      return symbol;
    }
    *prob = uint16_t(*prob - ((*prob + (1u << 5)) >> 7));
    init_escape_ = kExpEscape[*prob >> 10];
    prev_success_ = 0;
  }
  return DecodeEscaped(rc);
}

ORV_NOINLINE int PpmdModel::DecodeEscaped(PpmdRange& rc) {
  uint8_t allowed[256];  // 1: not yet excluded by a context that escaped, else 0
  std::memset(allowed, 1, sizeof allowed);
  if (min_context_->num_stats == 1) {
    allowed[min_context_->One()->symbol] = 0;
  } else {
    const State* s = Stats(min_context_);
    for (unsigned i = 0; i < min_context_->num_stats; i++) allowed[s[i].symbol] = 0;
  }
  for (;;) {
    State* ps[256];
    unsigned masked = min_context_->num_stats;
    // A shorter context with the same number of symbols holds the same set, so there is nothing
    // left in it to decode and it is passed over without reading input. An escape from the
    // shortest context is the end mark.
    do {
      order_fall_++;
      if (!min_context_->suffix) return -1;
      min_context_ = Suffix(min_context_);
    } while (min_context_->num_stats == masked);
    // MakeEscapeFreq reads the next shorter context: start loading it while the symbols
    // are counted (a hint only).
    __builtin_prefetch(Ptr(min_context_->suffix));
    uint32_t hi = 0;
    State* s = Stats(min_context_);
    const unsigned num = min_context_->num_stats - masked;
    // The context holds every symbol of the longer one that escaped (the model adds a
    // symbol to a context's suffixes first), so exactly `num` are left unmasked.
    State** pp = ps;
    State** const pp_end = ps + num;
    do {  // without branches: allowed[] is 0 or 1; each State is written, kept when allowed
      const uint32_t k = allowed[s->symbol];
      *pp = s;
      hi += s->freq * k;
      pp += k;
      s++;
    } while (pp != pp_end);
    uint32_t freq_sum;
    See* see = MakeEscapeFreq(masked, &freq_sum);
    freq_sum += hi;
    uint32_t count = rc.Threshold(freq_sum);
    if (count < hi) {
      State** pps = ps;
      // Stops inside the list because count is below the sum of the kept frequencies.
      for (hi = 0; (hi += (*pps)->freq) <= count; pps++) {
      }
      s = *pps;
      rc.Decode(hi - s->freq, s->freq);
      see->Update();
      found_state_ = s;
      uint8_t symbol = s->symbol;
      Update2();
      return symbol;
    }
    if (count >= freq_sum) return -2;
    rc.Decode(hi, freq_sum - hi);
    see->summ = uint16_t(see->summ + freq_sum);
    for (unsigned i = 0; i < num; i++) allowed[ps[i]->symbol] = 0;
  }
}

// The properties are the order and a little-endian memory size: 6, 0, 0, 0, 1 means order 6 and 16
// MiB. The size is checked against the limit before the model allocates it.
PpmdStream::PpmdStream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size,
                       const Limits& limits)
    : in_(std::move(in)), input_(*in_, 1 << 16), left_(out_size) {
  if (props.size() != 5) Fail("PPMd properties are damaged");
  unsigned order = props[0];
  uint32_t memory = Get32(props.data() + 1);
  if (order < 2 || order > kMaxOrder || memory < kMinMemory || memory > kMaxMemory)
    Fail("PPMd properties are damaged");
  if (memory > limits.max_dictionary) Fail("PPMd memory size " + std::to_string(memory) + " exceeds the limit");
  model_ = std::make_unique<PpmdModel>(memory, order);
}

// Defined here, where PpmdModel is a complete type that can be deleted.
PpmdStream::~PpmdStream() = default;

size_t PpmdStream::Read(uint8_t* buffer, size_t size) {
  if (left_ == 0 || size == 0) return 0;
  // Works on a local range coder. Its range and code are stored back at the end, so the next call
  // resumes exactly where this one stopped.
  PpmdRange rc{input_};
  if (!started_) {
    rc.Init();
    started_ = true;
  } else {
    rc.range = range_;
    rc.code = code_;
  }
  size_t n = size_t(std::min<uint64_t>(size, left_));
  for (size_t i = 0; i < n; i++) {
    int symbol = model_->Decode(rc);
    // Even a proper end mark is an error here, because the declared output size has not been
    // reached.
    if (symbol < 0) Fail(symbol == -1 ? "PPMd data ended early" : "PPMd data is damaged");
    buffer[i] = uint8_t(symbol);
  }
  range_ = rc.range;
  code_ = rc.code;
  left_ -= n;
  return n;
}

}  // namespace orv
