// Branch-conversion and delta filters, and BCJ2 (four inputs, one output).
#pragma once
#include <memory>
#include <vector>

#include "streams.hpp"

namespace orv {

// A filter that converts its single input in place, buffer by buffer.
class FilterStream : public InStream {
 public:
  explicit FilterStream(std::unique_ptr<InStream> in) : in_(std::move(in)), buf_(1 << 16) {}
  size_t Read(uint8_t* buffer, size_t size) override;

 protected:
  // Converts data[0, size); returns how many leading bytes are final (the rest is kept
  // until more input arrives, and passed through unchanged at the end).
  virtual size_t Convert(uint8_t* data, size_t size) = 0;

 private:
  std::unique_ptr<InStream> in_;
  std::vector<uint8_t> buf_;
  size_t out_pos_ = 0, out_end_ = 0, data_end_ = 0;
  bool eof_ = false;
};

class BcjX86Filter : public FilterStream {
 public:
  using FilterStream::FilterStream;

 protected:
  size_t Convert(uint8_t* data, size_t size) override;

 private:
  uint32_t ip_ = 0;
  uint32_t state_ = 0;
};

class Arm64Filter : public FilterStream {
 public:
  Arm64Filter(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props);

 protected:
  size_t Convert(uint8_t* data, size_t size) override;

 private:
  uint32_t pc_ = 0;
};

// The branch converters that keep no state beyond the position: ARM, ARM Thumb, PowerPC,
// SPARC, IA-64 and RISC-V. Each turns the absolute addresses that the encoder wrote back
// into the relative ones of the code.
enum class Branch { kArm, kArmThumb, kPowerPc, kSparc, kIa64, kRiscV };

class BranchFilter : public FilterStream {
 public:
  // `props`: empty, or the 4-byte start position (a multiple of the instruction size).
  BranchFilter(std::unique_ptr<InStream> in, Branch kind, const std::vector<uint8_t>& props);

 protected:
  size_t Convert(uint8_t* data, size_t size) override;

 private:
  Branch kind_;
  uint32_t pc_ = 0;
};

class DeltaFilter : public FilterStream {
 public:
  DeltaFilter(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props);

 protected:
  size_t Convert(uint8_t* data, size_t size) override;

 private:
  unsigned distance_;
  uint8_t history_[256] = {};
  unsigned index_ = 0;
};

// In-place conversions, exposed for the fuzz targets.
size_t X86Decode(uint8_t* data, size_t size, uint32_t ip, uint32_t* state);
size_t Arm64Decode(uint8_t* data, size_t size, uint32_t pc);
size_t BranchDecode(Branch kind, uint8_t* data, size_t size, uint32_t pc);

class Bcj2Stream : public InStream {
 public:
  // inputs: main, call, jump, range-coder stream
  Bcj2Stream(std::vector<std::unique_ptr<InStream>> inputs, uint64_t out_size);
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  std::vector<std::unique_ptr<InStream>> streams_;
  InputBuffer main_, call_, jump_, rc_;
  uint64_t left_;
  uint32_t out_pos_ = 0;
  uint8_t prev_ = 0;
  uint8_t pending_[4] = {};
  unsigned pending_pos_ = 4;
  bool started_ = false;
  uint32_t range_ = 0, code_ = 0;
  uint16_t probs_[258];
};

}  // namespace orv
