#include "filters.hpp"

#include <algorithm>
#include <cstring>

namespace orv {

size_t FilterStream::Read(uint8_t* buffer, size_t size) {
  while (out_pos_ == out_end_) {
    // Keep the unconverted tail, read more, convert.
    size_t tail = data_end_ - out_end_;
    std::memmove(buf_.data(), buf_.data() + out_end_, tail);
    out_pos_ = out_end_ = 0;
    data_end_ = tail;
    while (!eof_ && data_end_ < buf_.size()) {
      size_t n = in_->Read(buf_.data() + data_end_, buf_.size() - data_end_);
      if (n == 0) eof_ = true;
      data_end_ += n;
    }
    if (data_end_ == 0) return 0;
    out_end_ = Convert(buf_.data(), data_end_);
    if (out_end_ > data_end_) out_end_ = data_end_;
    if (eof_) out_end_ = data_end_;  // the last few bytes pass unchanged
    if (out_end_ == 0 && eof_) return 0;
  }
  size_t n = std::min(size, out_end_ - out_pos_);
  std::memcpy(buffer, buf_.data() + out_pos_, n);
  out_pos_ += n;
  return n;
}

#define TEST86_MS_BYTE(b) ((((b) + 1) & 0xFE) == 0)

size_t X86Decode(uint8_t* data, size_t size, uint32_t ip, uint32_t* state) {
  size_t pos = 0;
  uint32_t mask = *state & 7;
  if (size < 5) return 0;
  size -= 4;
  ip += 5;
  for (;;) {
    uint8_t* p = data + pos;
    const uint8_t* limit = data + size;
    for (; p < limit; p++)
      if ((*p & 0xFE) == 0xE8) break;
    {
      size_t d = size_t(p - data) - pos;
      pos = size_t(p - data);
      if (p >= limit) {
        *state = (d > 2 ? 0 : mask >> unsigned(d));
        return pos;
      }
      if (d > 2) {
        mask = 0;
      } else {
        mask >>= unsigned(d);
        if (mask != 0 && (mask > 4 || mask == 3 || TEST86_MS_BYTE(p[(mask >> 1) + 1]))) {
          mask = (mask >> 1) | 4;
          pos++;
          continue;
        }
      }
    }
    if (TEST86_MS_BYTE(p[4])) {
      uint32_t v = (uint32_t(p[4]) << 24) | (uint32_t(p[3]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[1]);
      uint32_t cur = ip + uint32_t(pos);
      pos += 5;
      v -= cur;
      if (mask != 0) {
        unsigned sh = (mask & 6) << 2;
        if (TEST86_MS_BYTE(uint8_t(v >> sh))) {
          v ^= ((uint32_t(0x100) << sh) - 1);
          v -= cur;
        }
        mask = 0;
      }
      p[1] = uint8_t(v);
      p[2] = uint8_t(v >> 8);
      p[3] = uint8_t(v >> 16);
      p[4] = uint8_t(0 - ((v >> 24) & 1));
    } else {
      mask = (mask >> 1) | 4;
      pos++;
    }
  }
}

size_t BcjX86Filter::Convert(uint8_t* data, size_t size) {
  size_t n = X86Decode(data, size, ip_, &state_);
  ip_ += uint32_t(n);
  return n;
}

size_t Arm64Decode(uint8_t* data, size_t size, uint32_t pc) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    uint32_t instr = Get32(data + i);
    uint32_t at = pc + uint32_t(i);
    if ((instr >> 26) == 0x25) {  // BL
      uint32_t v = (instr - (at >> 2)) & 0x03FFFFFFu;
      instr = 0x94000000u | v;
    } else if ((instr & 0x9F000000u) == 0x90000000u) {  // ADRP
      uint32_t src = ((instr >> 29) & 3) | ((instr >> 3) & 0x001FFFFCu);
      if ((src + 0x00020000u) & 0x001C0000u) continue;
      uint32_t dest = src - (at >> 12);
      instr &= 0x9000001Fu;
      instr |= (dest & 3) << 29;
      instr |= (dest & 0x0003FFFCu) << 3;
      instr |= (0u - (dest & 0x00020000u)) & 0x00E00000u;
    } else {
      continue;
    }
    data[i] = uint8_t(instr);
    data[i + 1] = uint8_t(instr >> 8);
    data[i + 2] = uint8_t(instr >> 16);
    data[i + 3] = uint8_t(instr >> 24);
  }
  return i;
}

Arm64Filter::Arm64Filter(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props)
    : FilterStream(std::move(in)) {
  if (props.size() == 4) {
    pc_ = Get32(props.data());
    if (pc_ & 3) Fail("ARM64 filter properties are damaged");
  } else if (!props.empty()) {
    Fail("ARM64 filter properties are damaged");
  }
}

size_t Arm64Filter::Convert(uint8_t* data, size_t size) {
  size_t n = Arm64Decode(data, size, pc_);
  pc_ += uint32_t(n);
  return n;
}

namespace {

inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// BL: condition "always" and the link opcode in the top byte, a word offset from pc + 8 below.
size_t ArmDecode(uint8_t* d, size_t size, uint32_t pc) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if (d[i + 3] != 0xEB) continue;
    uint32_t target = ((uint32_t(d[i + 2]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i]) << 2;
    uint32_t offset = (target - (pc + uint32_t(i) + 8)) >> 2;
    d[i] = uint8_t(offset);
    d[i + 1] = uint8_t(offset >> 8);
    d[i + 2] = uint8_t(offset >> 16);
  }
  return i;
}

// Thumb BL: two halfwords, 11110 + high offset bits and 11111 + low offset bits.
size_t ArmThumbDecode(uint8_t* d, size_t size, uint32_t pc) {
  size_t i = 0;
  for (; i + 4 <= size; i += 2) {
    if ((d[i + 1] & 0xF8) != 0xF0 || (d[i + 3] & 0xF8) != 0xF8) continue;
    uint32_t target = ((uint32_t(d[i + 1] & 7) << 19) | (uint32_t(d[i]) << 11) | (uint32_t(d[i + 3] & 7) << 8) | d[i + 2])
                      << 1;
    uint32_t offset = (target - (pc + uint32_t(i) + 4)) >> 1;
    d[i + 1] = uint8_t(0xF0 | ((offset >> 19) & 7));
    d[i] = uint8_t(offset >> 11);
    d[i + 3] = uint8_t(0xF8 | ((offset >> 8) & 7));
    d[i + 2] = uint8_t(offset);
    i += 2;  // the pair is done
  }
  return i;
}

// Big-endian "bl": primary opcode 18 with AA = 0, LK = 1.
size_t PowerPcDecode(uint8_t* d, size_t size, uint32_t pc) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if ((d[i] >> 2) != 0x12 || (d[i + 3] & 3) != 1) continue;
    uint32_t target = (GetBe32(d + i) & 0x03FFFFFCu);
    uint32_t offset = target - (pc + uint32_t(i));
    PutBe32(d + i, 0x48000000u | (offset & 0x03FFFFFCu) | 1u);
  }
  return i;
}

// "call" with a displacement that fits 22 bits signed (the top bits all equal).
size_t SparcDecode(uint8_t* d, size_t size, uint32_t pc) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if (!((d[i] == 0x40 && (d[i + 1] & 0xC0) == 0x00) || (d[i] == 0x7F && (d[i + 1] & 0xC0) == 0xC0))) continue;
    uint32_t target = GetBe32(d + i) << 2;
    uint32_t offset = (target - (pc + uint32_t(i))) >> 2;
    offset = (((0u - ((offset >> 22) & 1)) << 22) & 0x3FFFFFFFu) | (offset & 0x3FFFFFu) | 0x40000000u;
    PutBe32(d + i, offset);
  }
  return i;
}

// IA-64 bundles of 16 bytes: a 5-bit template and three 41-bit slots; the template says
// which slots hold branch-unit instructions, whose IP-relative target is converted.
size_t Ia64Decode(uint8_t* d, size_t size, uint32_t pc) {
  static const uint8_t kBranchSlots[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    unsigned slots = kBranchSlots[d[i] & 0x1F];
    for (unsigned slot = 0; slot < 3; slot++) {
      if (((slots >> slot) & 1) == 0) continue;
      unsigned bit = 5 + 41 * slot;
      uint8_t* p = d + i + (bit >> 3);
      unsigned shift = bit & 7;
      uint64_t raw = 0;
      for (int k = 0; k < 6; k++) raw |= uint64_t(p[k]) << (8 * k);
      uint64_t ins = raw >> shift;
      if (((ins >> 37) & 0xF) != 0x5 || ((ins >> 9) & 7) != 0) continue;
      uint32_t target = uint32_t((ins >> 13) & 0xFFFFF) | (uint32_t((ins >> 36) & 1) << 20);
      target <<= 4;
      uint32_t offset = (target - (pc + uint32_t(i))) >> 4;
      ins &= ~(uint64_t(0x8FFFFF) << 13);
      ins |= uint64_t(offset & 0xFFFFF) << 13;
      ins |= uint64_t(offset & 0x100000) << (36 - 20);
      raw = (raw & ((uint64_t(1) << shift) - 1)) | (ins << shift);
      for (int k = 0; k < 6; k++) p[k] = uint8_t(raw >> (8 * k));
    }
  }
  return i;
}

// RISC-V, on 2-byte steps (compressed instructions): JAL linking through ra or t0, and
// AUIPC with the instruction after it that uses its register. The encoder stores their
// targets as absolute addresses; an AUIPC pair it rewrote is marked by rd = x2 with the
// low bits of the pair's second instruction in its upper part, and its address stored big
// endian in the second word. An AUIPC of x0/x2 that would look like such a mark was
// swapped the other way, which undoes the first case below.
size_t RiscVDecode(uint8_t* d, size_t size, uint32_t pc) {
  if (size < 8) return 0;
  size_t i = 0;
  for (; i <= size - 8; i += 2) {
    uint32_t b0 = d[i];
    if (b0 == 0xEF) {  // JAL with rd = x1 or x5 when the checked rd bits are clear
      uint32_t b1 = d[i + 1];
      if (b1 & 0x0D) continue;
      uint32_t target = ((b1 & 0xF0) << 13) | (uint32_t(d[i + 2]) << 9) | (uint32_t(d[i + 3]) << 1);
      uint32_t offset = target - (pc + uint32_t(i));
      d[i + 1] = uint8_t((b1 & 0x0F) | ((offset >> 8) & 0xF0));
      d[i + 2] = uint8_t(((offset >> 16) & 0x0F) | ((offset >> 7) & 0x10) | ((offset << 4) & 0xE0));
      d[i + 3] = uint8_t(((offset >> 4) & 0x7F) | ((offset >> 13) & 0x80));
      i += 2;
      continue;
    }
    if ((b0 & 0x7F) != 0x17) continue;  // AUIPC
    uint32_t first = Get32(d + i);
    uint32_t second;
    if (first & 0xE80) {
      // rd is neither x0 nor x2: a pair only when the next instruction is a full-size one
      // reading rd as rs1.
      second = Get32(d + i + 4);
      if (((first << 8) ^ (second - 3)) & 0xF8003) {
        i += 4;
        continue;
      }
      uint32_t value = (first & 0xFFFFF000u) + (second >> 20);
      first = 0x17u | (2u << 7) | (second << 12);
      second = value;
    } else {
      // rd is x0 or x2: a marked pair when the low bits read 0x3117 and the stored rs1 is
      // neither x0 nor x2.
      uint32_t rs1 = first >> 27;
      if (uint32_t((first - 0x3117u) << 18) >= (rs1 & 0x1D)) {
        i += 2;
        continue;
      }
      uint32_t offset = GetBe32(d + i + 4) - (pc + uint32_t(i));
      second = (first >> 12) | (offset << 20);
      first = 0x17u | (rs1 << 7) | ((offset + 0x800) & 0xFFFFF000u);
    }
    PutLe32(d + i, first);
    PutLe32(d + i + 4, second);
    i += 6;
  }
  return i;
}

}  // namespace

size_t BranchDecode(Branch kind, uint8_t* data, size_t size, uint32_t pc) {
  switch (kind) {
    case Branch::kArm: return ArmDecode(data, size, pc);
    case Branch::kArmThumb: return ArmThumbDecode(data, size, pc);
    case Branch::kPowerPc: return PowerPcDecode(data, size, pc);
    case Branch::kSparc: return SparcDecode(data, size, pc);
    case Branch::kIa64: return Ia64Decode(data, size, pc);
    case Branch::kRiscV: return RiscVDecode(data, size, pc);
  }
  return 0;
}

BranchFilter::BranchFilter(std::unique_ptr<InStream> in, Branch kind, const std::vector<uint8_t>& props)
    : FilterStream(std::move(in)), kind_(kind) {
  if (props.size() == 4) {
    pc_ = Get32(props.data());
  } else if (!props.empty()) {
    Fail("branch filter properties are damaged");
  }
}

size_t BranchFilter::Convert(uint8_t* data, size_t size) {
  size_t n = BranchDecode(kind_, data, size, pc_);
  pc_ += uint32_t(n);
  return n;
}

DeltaFilter::DeltaFilter(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props)
    : FilterStream(std::move(in)) {
  if (props.size() != 1) Fail("Delta filter properties are damaged");
  distance_ = unsigned(props[0]) + 1;
}

size_t DeltaFilter::Convert(uint8_t* data, size_t size) {
  unsigned idx = index_;
  const unsigned dist = distance_;
  for (size_t i = 0; i < size; i++) {
    uint8_t b = uint8_t(data[i] + history_[(idx + 256 - dist) & 0xFF]);
    data[i] = b;
    history_[idx] = b;
    idx = (idx + 1) & 0xFF;
  }
  index_ = idx;
  return size;
}

Bcj2Stream::Bcj2Stream(std::vector<std::unique_ptr<InStream>> inputs, uint64_t out_size)
    : streams_(std::move(inputs)),
      main_(*streams_.at(0), 1 << 16),
      call_(*streams_.at(1), 1 << 14),
      jump_(*streams_.at(2), 1 << 14),
      rc_(*streams_.at(3), 1 << 14),
      left_(out_size) {
  for (auto& p : probs_) p = 1024;
}

size_t Bcj2Stream::Read(uint8_t* buffer, size_t size) {
  if (!started_) {
    code_ = 0;
    range_ = 0xFFFFFFFFu;
    for (int i = 0; i < 5; i++) code_ = (code_ << 8) | rc_.Byte();
    if (code_ == 0xFFFFFFFFu) Fail("BCJ2 data is damaged");
    started_ = true;
  }
  size_t n = 0;
  while (n < size && left_ != 0) {
    if (pending_pos_ < 4) {
      buffer[n++] = pending_[pending_pos_++];
      left_--;
      continue;
    }
    // Copy plain bytes up to the next branch opcode.
    if (main_.pos == main_.end) {
      main_.Fill(1 << 16);
      if (main_.pos == main_.end) Fail("BCJ2 main stream ended early");
    }
    uint8_t b = *main_.pos++;
    buffer[n++] = b;
    left_--;
    out_pos_++;
    bool is_jump = (b & 0xFE) == 0xE8 || (prev_ == 0x0F && (b & 0xF0) == 0x80);
    if (!is_jump) {
      prev_ = b;
      continue;
    }
    if (left_ == 0) break;
    uint16_t* prob = b == 0xE8 ? probs_ + prev_ : (b == 0xE9 ? probs_ + 256 : probs_ + 257);
    if (range_ < (1u << 24)) {
      range_ <<= 8;
      code_ = (code_ << 8) | rc_.Byte();
    }
    uint32_t ttt = *prob;
    uint32_t bound = (range_ >> 11) * ttt;
    if (code_ < bound) {
      range_ = bound;
      *prob = uint16_t(ttt + ((2048 - ttt) >> 5));
      prev_ = b;
      continue;
    }
    range_ -= bound;
    code_ -= bound;
    *prob = uint16_t(ttt - (ttt >> 5));
    InputBuffer& src = b == 0xE8 ? call_ : jump_;
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = (v << 8) | src.Byte();
    uint32_t dest = v - (out_pos_ + 4);
    pending_[0] = uint8_t(dest);
    pending_[1] = uint8_t(dest >> 8);
    pending_[2] = uint8_t(dest >> 16);
    pending_[3] = uint8_t(dest >> 24);
    prev_ = pending_[3];
    pending_pos_ = 0;
    out_pos_ += 4;
  }
  return n;
}

}  // namespace orv
