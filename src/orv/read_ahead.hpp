// A stream read ahead on a thread of its own: while the reader checks and writes one piece
// of a folder's output, the thread decodes the next ones. Decoding and writing then take
// the longer of the two instead of their sum.
#pragma once
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "streams.hpp"

namespace orv {

class ReadAheadStream : public InStream {
 public:
  // Reads `inner` in pieces of `piece_size` bytes, at most `pieces` of them ahead of the
  // reader. The inner stream is only touched by the thread while this object lives; where
  // no thread can be started, Read reads it directly.
  ReadAheadStream(std::unique_ptr<InStream> inner, size_t piece_size, size_t pieces);
  ~ReadAheadStream() override;
  // An error of the inner stream is raised here, when the reader reaches it.
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  struct Piece {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;  // bytes in it; fewer than the piece size only at the end
    bool last = false;
    std::exception_ptr error;  // raised by the inner stream while filling it
  };
  void Work();

  std::unique_ptr<InStream> inner_;
  size_t piece_size_;
  std::vector<Piece> pieces_;  // a ring: the thread fills at `filled_`, the reader reads at `read_`
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t filled_ = 0;  // pieces filled so far
  size_t read_ = 0;    // pieces the reader has finished
  size_t position_ = 0;  // in the reader's current piece
  bool stop_ = false;
  std::thread thread_;
};

// `stream` read ahead in pieces of 4 MiB, three at most.
std::unique_ptr<InStream> ReadAhead(std::unique_ptr<InStream> stream);

}  // namespace orv
