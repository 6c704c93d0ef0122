#include "bzip2_decoder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orv {
namespace {

constexpr unsigned kMaxGroups = 6;
constexpr unsigned kGroupSize = 50;
constexpr unsigned kMaxCodeLength = 20;
constexpr unsigned kMaxAlphabet = 258;
// Selectors beyond what a 900,000-byte block can use are read and ignored.
constexpr unsigned kMaxSelectors = 18002;
constexpr uint32_t kMaxBlock = 900000;
constexpr uint64_t kBlockMagic = 0x314159265359ull;
constexpr uint64_t kEndMagic = 0x177245385090ull;

// The CRC runs highest bit first, so the table is indexed by the top byte and shifts left, and it
// cannot be swapped for the table of the usual reflected CRC-32.
struct CrcTable {
  uint32_t t[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; k++) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
  }
};
const CrcTable kCrc;

// A Huffman code read most significant bit first, lengths 1..20.
class MsbHuffman {
 public:
  static constexpr unsigned kFastBits = 10;
  // Lengths must be 1 to 20, which ParseBlock checks before calling. Codes are canonical: ordered
  // by length, then by symbol. Lengths 2, 1, 2 for symbols 0, 1, 2 give symbol 1 the code 0,
  // symbol 0 the code 10 and symbol 2 the code 11.
  void Build(const uint8_t* lengths, unsigned count) {
    std::fill(std::begin(count_), std::end(count_), uint16_t(0));
    std::fill(std::begin(fast_), std::end(fast_), uint16_t(0));
    for (unsigned s = 0; s < count; s++) count_[lengths[s]]++;
    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeLength; len++) {
      // `left` is the number of codes still free at this length. Three codes of length 1 give 2 -
      // 3 = -1 and are refused. An incomplete code passes, and its unused patterns fail in Decode.
      left = 2 * left - count_[len];
      if (left < 0) Fail("BZip2 Huffman code is damaged");
    }
    unsigned offset[kMaxCodeLength + 2] = {};
    for (unsigned len = 1; len <= kMaxCodeLength; len++) offset[len + 1] = offset[len] + count_[len];
    // Saved before the next loop, which moves the offsets on as it places symbols.
    for (unsigned len = 1; len <= kMaxCodeLength; len++) index_[len] = uint16_t(offset[len]);
    for (unsigned s = 0; s < count; s++) symbols_[offset[lengths[s]]++] = uint16_t(s);
    uint32_t code = 0;
    unsigned k = 0;
    for (unsigned len = 1; len <= kMaxCodeLength; len++) {
      first_[len] = code;
      for (unsigned i = 0; i < count_[len]; i++, code++, k++) {
        if (len <= kFastBits) {
          // All 10-bit values that begin with this code get the same entry, so a 3-bit code fills
          // 128 of them. The length is at least 1, so an entry of 0 is free to mean "no short
          // code".
          uint32_t from = code << (kFastBits - len), to = (code + 1) << (kFastBits - len);
          for (uint32_t e = from; e < to; e++) fast_[e] = uint16_t((symbols_[index_[len] + i] << 5) | len);
        }
      }
      code <<= 1;
    }
  }
  // `bits`: the next bits at the top of the word (at least 20 valid).
  unsigned Decode(uint64_t bits, unsigned* length) const {
    uint16_t e = fast_[bits >> (64 - kFastBits)];
    if (e != 0) {
      *length = e & 31;
      return e >> 5;
    }
    for (unsigned len = kFastBits + 1; len <= kMaxCodeLength; len++) {
      uint32_t code = uint32_t(bits >> (64 - len));
      // The subtraction is unsigned: a code below first_ wraps to a huge number, so this one
      // comparison tests both ends of the range.
      if (code - first_[len] < count_[len]) {
        *length = len;
        return symbols_[index_[len] + code - first_[len]];
      }
    }
    Fail("BZip2 Huffman code is damaged");
  }

 private:
  uint16_t fast_[1u << kFastBits] = {};
  uint16_t count_[kMaxCodeLength + 1] = {};
  uint16_t index_[kMaxCodeLength + 1] = {};
  uint32_t first_[kMaxCodeLength + 1] = {};
  uint16_t symbols_[kMaxAlphabet] = {};
};

// Moves mtf[index] to the front. Most indexes are small: on little-endian machines those
// below 8 move within one 64-bit word (byte k of the word is mtf[k]).
inline void MoveToFront(uint8_t* mtf, unsigned index) {
  if (std::endian::native == std::endian::little && index < 8) {
    uint64_t w;
    std::memcpy(&w, mtf, 8);
    uint64_t v = (w >> (8 * index)) & 0xFF;
    uint64_t low = ~uint64_t(0) >> (8 * (7 - index));  // bytes 0..index change
    w = (((w << 8) | v) & low) | (w & ~low);
    std::memcpy(mtf, &w, 8);
    return;
  }
  uint8_t v = mtf[index];
  std::memmove(mtf + 1, mtf, index);
  mtf[0] = v;
}

}  // namespace

// Adds neither the starting value nor the final inversion; both are left to the caller.
uint32_t BZip2CrcUpdate(uint32_t crc, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) crc = (crc << 8) ^ kCrc.t[(crc >> 24) ^ data[i]];
  return crc;
}

BZip2Stream::BZip2Stream(std::unique_ptr<InStream> in, uint64_t out_size, const Limits& limits)
    : in_(std::move(in)), input_(*in_, 1 << 16), out_size_(out_size), left_(out_size) {
  unsigned threads = limits.threads ? limits.threads : std::max(1u, std::thread::hardware_concurrency());
  // A worker holds 4 bytes per byte of its block while it reads and finishes it, and each
  // block waiting for the reader holds its bytes and the places of its runs (at most one
  // per five bytes).
  constexpr uint64_t kWaiting = kMaxBlock + kMaxBlock / 5 * sizeof(uint32_t);
  while (threads > 1 && uint64_t(threads) * 4 * kMaxBlock + uint64_t(threads + 1) * kWaiting > limits.parallel_memory)
    threads--;
  if (threads == 1 || out_size <= 100000) return;  // at most one block: nothing to share
  ahead_ = threads + 1;
  for (unsigned i = 0; i < threads; i++) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

BZip2Stream::~BZip2Stream() {
  {
    // stop_ is set under the mutex so that a worker between its test and its wait cannot miss the
    // wake-up. Workers use members of this object, so they must be joined before it goes away.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& t : workers_) t.join();
}

void BZip2Stream::StreamHeader() {
  if (Bits(8) != 'B' || Bits(8) != 'Z' || Bits(8) != 'h') Fail("BZip2 data is damaged (no stream header)");
  uint32_t level = Bits(8);
  if (level < '1' || level > '9') Fail("BZip2 data is damaged (block size)");
  // '9' gives 900,000 bytes. A nonzero block_max_ also tells ParseBlock that a stream header has
  // been read.
  block_max_ = (level - '0') * 100000;
  combined_ = 0;
}

bool BZip2Stream::ParseBlock(Block& b) {
  if (block_max_ == 0) StreamHeader();
  uint64_t magic = (uint64_t(Bits(24)) << 24) | Bits(24);
  if (magic == kEndMagic) {
    uint32_t stored = (Bits(16) << 16) | Bits(16);
    if (stored != combined_) Fail("BZip2 stream CRC mismatch");
    CheckNotPastEnd();
    // Another stream may follow from the next byte.
    if (bit_count_ & 7) Bits(bit_count_ & 7);
    block_max_ = 0;
    Refill();
    if (input_.pos > input_.end && size_t(input_.pos - input_.end) * 8 >= bit_count_) return false;
    if ((bits_ >> 40) != ((uint64_t('B') << 16) | ('Z' << 8) | 'h')) return false;
    StreamHeader();
    magic = (uint64_t(Bits(24)) << 24) | Bits(24);
    if (magic == kEndMagic) {  // an empty stream
      Bits(16), Bits(16);
      return false;
    }
  }
  if (magic != kBlockMagic) Fail("BZip2 data is damaged (block header)");
  b.crc = (Bits(16) << 16) | Bits(16);
  combined_ = ((combined_ << 1) | (combined_ >> 31)) ^ b.crc;
  if (Bits(1)) Fail("BZip2 randomised blocks are not supported");
  b.origin = Bits(24);

  // The bytes in use.
  uint8_t seq_to_byte[256];
  unsigned in_use = 0;
  uint32_t groups16 = Bits(16);
  for (unsigned i = 0; i < 16; i++) {
    if (!(groups16 & (0x8000u >> i))) continue;
    uint32_t bytes = Bits(16);
    for (unsigned j = 0; j < 16; j++)
      if (bytes & (0x8000u >> j)) seq_to_byte[in_use++] = uint8_t(i * 16 + j);
  }
  if (in_use == 0) Fail("BZip2 data is damaged (no symbols)");
  const unsigned alphabet = in_use + 2;

  // Tables and the selectors that pick one per group of 50 symbols.
  unsigned groups = Bits(3);
  if (groups < 2 || groups > kMaxGroups) Fail("BZip2 data is damaged (tables)");
  unsigned selectors = Bits(15);
  if (selectors == 0) Fail("BZip2 data is damaged (selectors)");
  std::vector<uint8_t> selector(std::min(selectors, kMaxSelectors));
  {
    uint8_t order[kMaxGroups] = {0, 1, 2, 3, 4, 5};
    for (unsigned i = 0; i < selectors; i++) {
      unsigned j = 0;
      while (Bits(1)) {
        if (++j >= groups) Fail("BZip2 data is damaged (selectors)");
      }
      uint8_t v = order[j];
      std::memmove(order + 1, order, j);
      order[0] = v;
      if (i < selector.size()) selector[i] = v;
    }
  }
  MsbHuffman tables[kMaxGroups];
  for (unsigned t = 0; t < groups; t++) {
    uint8_t lengths[kMaxAlphabet];
    int len = int(Bits(5));
    for (unsigned s = 0; s < alphabet; s++) {
      for (;;) {
        if (len < 1 || len > int(kMaxCodeLength)) Fail("BZip2 data is damaged (code lengths)");
        if (!Bits(1)) break;
        len += Bits(1) ? -1 : 1;
      }
      lengths[s] = uint8_t(len);
    }
    tables[t].Build(lengths, alphabet);
  }

  // The symbols: runs of the front byte (RUNA/RUNB digits), move-to-front indexes, the end.
  if (!b.tt || b.tt->size() < size_t(block_max_) * sizeof(uint32_t))
    b.tt = std::make_unique<LargeBlock>(size_t(block_max_) * sizeof(uint32_t));
  std::fill(std::begin(b.counts), std::end(b.counts), 0u);
  uint8_t mtf[256];
  for (unsigned i = 0; i < 256; i++) mtf[i] = uint8_t(i);
  uint32_t* const tt = reinterpret_cast<uint32_t*>(b.tt->data());
  const uint32_t max = block_max_;
  const unsigned end_symbol = in_use + 1;
  uint32_t n = 0, run = 0, run_weight = 1;
  unsigned group_left = 0, group_index = 0;
  const MsbHuffman* table = nullptr;
  // The bit word in locals for this loop (the stores to tt could otherwise be taken to
  // change the members), topped up once fewer bits are left than a code can take.
  uint64_t bits = bits_;
  unsigned bit_count = bit_count_;
  for (;;) {
    if (group_left == 0) {
      if (group_index >= selector.size()) Fail("BZip2 data is damaged (selectors)");
      table = &tables[selector[group_index++]];
      group_left = kGroupSize;
    }
    group_left--;
    if (bit_count < kMaxCodeLength) {
      bits_ = bits;
      bit_count_ = bit_count;
      Refill();
      bits = bits_;
      bit_count = bit_count_;
    }
    unsigned len;
    unsigned sym = table->Decode(bits, &len);
    bits <<= len;
    bit_count -= len;
    if (sym <= 1) {
      run += run_weight << sym;
      run_weight <<= 1;
      if (run > max) Fail("BZip2 data is damaged (run too long)");
      continue;
    }
    if (run != 0) {
      if (run > max - n) Fail("BZip2 data is damaged (block too long)");
      uint8_t byte = seq_to_byte[mtf[0]];
      std::fill(tt + n, tt + n + run, uint32_t(byte));
      b.counts[byte] += run;
      n += run;
      run = 0;
      run_weight = 1;
    }
    if (sym == end_symbol) break;
    if (sym > end_symbol) Fail("BZip2 data is damaged");
    unsigned index = sym - 1;
    uint8_t v = mtf[index];
    MoveToFront(mtf, index);
    if (n >= max) Fail("BZip2 data is damaged (block too long)");
    uint8_t byte = seq_to_byte[v];
    tt[n++] = byte;
    b.counts[byte]++;
  }
  bits_ = bits;
  bit_count_ = bit_count;
  CheckNotPastEnd();
  if (b.origin >= n) Fail("BZip2 data is damaged (origin)");
  b.size = n;
  return true;
}

size_t BZip2Stream::Runs::Expand(uint8_t* out, size_t capacity) {
  size_t o = 0;
  while (o < capacity) {
    if (repeat != 0) {
      size_t n = std::min<size_t>(repeat, capacity - o);
      std::memset(out + o, last, n);
      o += n;
      repeat -= uint32_t(n);
      continue;
    }
    if (at == size) break;
    size_t stop = next_count < count_total ? counts[next_count] : size;
    if (at < stop) {  // plain bytes up to the next count
      size_t n = std::min(stop - at, capacity - o);
      std::memcpy(out + o, data + at, n);
      o += n;
      at += n;
      continue;
    }
    // A count follows four equal bytes, so at >= 4 here.
    last = data[at - 1];
    repeat = data[at++];
    next_count++;
  }
  return o;
}

void BZip2Stream::FinishBlock(Block& b, Slot& slot) const {
  uint32_t* const tt = reinterpret_cast<uint32_t*>(b.tt->data());
  const uint32_t n = b.size;
  // Links: the i-th occurrence of a byte in the sorted column points to its row.
  uint32_t next[256];
  for (uint32_t c = 0, sum = 0; c < 256; c++) {
    next[c] = sum;
    sum += b.counts[c];
  }
  for (uint32_t i = 0; i < n; i++) tt[next[tt[i] & 0xFF]++] |= i << 8;
  // Follow the links from the origin. The walk waits on memory at every step, so the CRC
  // over the bytes with their runs restored is computed in the same loop almost for free;
  // the reader restores the runs as it copies, from the counts' places noted here, so a
  // block holds no more than its own size and a fifth of it in places.
  slot.out.resize(n);
  slot.runs.clear();
  uint8_t* const o = slot.out.data();
  uint32_t pos = tt[b.origin] >> 8;
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t total = 0;
  unsigned same = 0;
  uint8_t last = 0;
  for (uint32_t k = 0; k < n; k++) {
    uint32_t e = tt[pos];
    pos = e >> 8;
    uint8_t byte = uint8_t(e);
    o[k] = byte;
    if (same == 4) {  // the count of more copies after four equal bytes
      slot.runs.push_back(k);
      for (unsigned c = byte; c != 0; c--) crc = (crc << 8) ^ kCrc.t[(crc >> 24) ^ last];
      total += byte;
      same = 0;
      continue;
    }
    crc = (crc << 8) ^ kCrc.t[(crc >> 24) ^ byte];
    total++;
    if (same != 0 && byte == last) {
      same++;
    } else {
      same = 1;
      last = byte;
    }
  }
  if (total > out_size_) Fail("BZip2 data is longer than declared");
  if ((crc ^ 0xFFFFFFFFu) != b.crc) Fail("BZip2 block CRC mismatch");
}

// Turns exceptions into text in the slot, because one that escaped a worker thread would end the
// process. Returns false on an error too, as the bit position is then lost and no later block can
// be parsed.
bool BZip2Stream::Produce(Slot& slot, Block& block) {
  try {
    if (!ParseBlock(block)) {
      slot.end = true;
      return false;
    }
  } catch (const std::bad_alloc&) {
    slot.error = "out of memory";
    return false;
  } catch (const std::exception& e) {
    slot.error = e.what();
    return false;
  }
  return true;
}

void BZip2Stream::Work() {
  Block block;
  for (;;) {
    std::shared_ptr<Slot> slot;
    {
      std::lock_guard<std::mutex> parse(parse_mutex_);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || parse_done_ || slots_.size() < ahead_; });
        if (stop_ || parse_done_) return;
        slot = std::make_shared<Slot>();
        slots_.push_back(slot);
      }
      if (!Produce(*slot, block)) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          parse_done_ = true;
          slot->ready = true;
        }
        changed_.notify_all();
        return;
      }
    }
    Slot done;
    try {
      FinishBlock(block, done);
    } catch (const std::bad_alloc&) {
      done.error = "out of memory";
    } catch (const std::exception& e) {
      done.error = e.what();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot->out = std::move(done.out);
      slot->runs = std::move(done.runs);
      slot->error = std::move(done.error);
      slot->ready = true;
    }
    changed_.notify_all();
  }
}

size_t BZip2Stream::Read(uint8_t* buffer, size_t size) {
  if (size == 0) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (slots_.empty() && workers_.empty()) {
      // Decoding in this thread.
      auto slot = std::make_shared<Slot>();
      if (!sequential_block_) sequential_block_ = std::make_unique<Block>();
      Block& block = *sequential_block_;
      if (Produce(*slot, block)) {
        try {
          FinishBlock(block, *slot);
        } catch (const std::exception& e) {
          slot->error = e.what();
          if (slot->error.empty()) slot->error = "BZip2 data is damaged";
        }
      }
      slot->ready = true;
      slots_.push_back(slot);
    }
    changed_.wait(lock, [&] { return !slots_.empty() && slots_.front()->ready; });
    Slot& slot = *slots_.front();
    if (!slot.error.empty()) Fail(slot.error);
    if (slot.end) {
      if (left_ != 0) Fail("BZip2 data ended early");
      return 0;
    }
    if (!started_) {
      runs_ = Runs();
      runs_.data = slot.out.data();
      runs_.size = slot.out.size();
      runs_.counts = slot.runs.data();
      runs_.count_total = slot.runs.size();
      started_ = true;
    }
    if (size_t n = runs_.Expand(buffer, size)) {
      if (n > left_) Fail("BZip2 data is longer than declared");
      left_ -= n;
      return n;
    }
    started_ = false;
    slots_.pop_front();
    changed_.notify_all();
  }
}

}  // namespace orv
