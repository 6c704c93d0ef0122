// PPMd, variant H as 7z stores it: a context model of up to 64 previous bytes in a memory
// block of a fixed size (both from the coder properties), driving a range decoder. When the
// memory is used up the model starts afresh, exactly as the encoder's did, so the model's
// own allocator is part of the format.
#pragma once
#include <memory>
#include <vector>

#include "streams.hpp"

namespace orv {

class PpmdModel;

class PpmdStream : public InStream {
 public:
  // `props`: the order (1 byte) and the memory size (4 bytes, little endian).
  PpmdStream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size, const Limits& limits);
  ~PpmdStream() override;
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  std::unique_ptr<InStream> in_;
  InputBuffer input_;
  std::unique_ptr<PpmdModel> model_;
  uint64_t left_;
  bool started_ = false;
  uint32_t range_ = 0, code_ = 0;  // the range decoder between reads
};

}  // namespace orv
