// LZMA and LZMA2 decoders: a window (the dictionary) that the range decoder writes into,
// read out by the next stage in large chunks.
#pragma once
#include <memory>
#include <vector>

#include "streams.hpp"

namespace orv {

// The decoding core shared by LZMA and LZMA2.
class LzmaCore {
 public:
  // Allocates the window (`window` bytes, >= 1) and the probabilities for lc + lp <= 12.
  void Allocate(size_t window, unsigned max_lc_lp);
  // Same, but decodes into the caller's memory (which must outlive the core). That window
  // holds the whole output and never wraps: a dictionary reset keeps the position, so the
  // bytes before it stay in place. Distances stay below `max_distance`, the window that a
  // sequential decoder of the same stream would have.
  void Adopt(uint8_t* window, size_t size, unsigned max_lc_lp, uint32_t max_distance);
  void SetProperties(unsigned lc, unsigned lp, unsigned pb);
  void ResetState();       // probabilities, state, repeat distances
  void ResetDictionary();  // forget the history (a wrapping window must be fully read out)
  // Reads the 5 range-coder start bytes at `in`.
  const uint8_t* InitRange(const uint8_t* in);
  // Decodes into the window until dic_pos reaches `dic_limit` (<= window size), the end
  // marker is met, or a symbol would start at or after `in_limit`. Up to 64 bytes past
  // `in_limit` must be readable.
  const uint8_t* Decode(const uint8_t* in, const uint8_t* in_limit, size_t dic_limit);
  // Copies stored (uncompressed) bytes into the window.
  void PutStored(const uint8_t* data, size_t size);

  uint8_t* dic = nullptr;
  size_t dic_size = 0;
  size_t dic_pos = 0;
  bool end_marker = false;
  uint32_t remain_len = 0;  // bytes of a match still to copy

 private:
  std::unique_ptr<uint8_t[]> window_;
  bool whole_output_ = false;  // an adopted window: never rewound
  uint32_t max_distance_ = 0xFFFFFFFFu;
  std::vector<uint16_t> probs_;
  unsigned lc_ = 0, lp_ = 0, pb_ = 0;
  uint32_t range_ = 0, code_ = 0;
  uint32_t state_ = 0;
  uint32_t rep0_ = 0, rep1_ = 0, rep2_ = 0, rep3_ = 0;
  uint32_t processed_ = 0;   // bytes since the dictionary reset (only its low bits matter once full)
  uint32_t check_dic_ = 0;   // window size once the window has been filled, else 0
};

// Parses LZMA2's one-byte dictionary size.
uint32_t Lzma2DictionarySize(uint8_t prop);

// The window an LZMA2 coder with these properties decodes `out_size` bytes in: the
// dictionary, at least 4 KiB, at most the output. Fails when it passes the limit.
size_t Lzma2Window(const std::vector<uint8_t>& props, uint64_t out_size, const Limits& limits);

// LZMA with the 5-byte 7z coder properties, producing exactly `out_size` bytes.
class LzmaStream : public InStream {
 public:
  LzmaStream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size, const Limits& limits);
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  std::unique_ptr<InStream> in_;
  InputBuffer input_;
  LzmaCore core_;
  uint64_t left_;
  bool started_ = false;
};

class Lzma2Stream : public InStream {
 public:
  Lzma2Stream(std::unique_ptr<InStream> in, const std::vector<uint8_t>& props, uint64_t out_size, const Limits& limits);
  // Decodes a stream of at most `size` bytes straight into `out`, which serves as the window:
  // Read(out + done, ...) then finds its bytes already in place. Matches reach at most
  // `window` bytes back (see Lzma2Window).
  Lzma2Stream(std::unique_ptr<InStream> in, uint8_t* out, size_t size, size_t window);
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  void NextChunk();

  std::unique_ptr<InStream> in_;
  InputBuffer input_;
  LzmaCore core_;
  uint64_t left_;
  bool finished_ = false;
  bool need_dic_reset_ = true;
  bool need_props_ = true;
  bool chunk_lzma_ = false;
  uint32_t chunk_unpacked_ = 0;      // left in the current chunk
  const uint8_t* chunk_end_ = nullptr;  // end of an LZMA chunk's packed bytes in input_
};

}  // namespace orv
