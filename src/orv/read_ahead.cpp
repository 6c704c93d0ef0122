/*
 * Reads an inner stream ahead on a thread of its own, which fills a ring of pieces that Read
 * empties in order. filled_ and read_ only grow: their difference is the number of full pieces,
 * and modulo the ring size they give the piece to use. Whoever advances one wakes the other side
 * through changed_.
 */
#include "read_ahead.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace orv {

// At least two pieces, so that one can be filled while the other is read.
ReadAheadStream::ReadAheadStream(std::unique_ptr<InStream> inner, size_t piece_size, size_t pieces)
    : inner_(std::move(inner)), piece_size_(std::max<size_t>(piece_size, 1)), pieces_(std::max<size_t>(pieces, 2)) {
  for (Piece& piece : pieces_) piece.data.reset(new uint8_t[piece_size_]);
  try {
    thread_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    // No thread to be had: Read reads the inner stream itself.
  }
}

ReadAheadStream::~ReadAheadStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ReadAheadStream::Work() {
  for (;;) {
    size_t index = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || filled_ - read_ < pieces_.size(); });
      if (stop_) return;
      index = filled_ % pieces_.size();
    }
    Piece& piece = pieces_[index];
    size_t size = 0;
    std::exception_ptr error;
    try {
      // Runs without the lock, since this piece is not yet counted in filled_ and Read leaves it
      // alone.
      size = ReadFull(*inner_, piece.data.get(), piece_size_);
    } catch (...) {
      error = std::current_exception();
    }
    // A short piece means the inner stream has ended.
    const bool last = error || size < piece_size_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      piece.size = size;
      piece.last = last;
      piece.error = error;
      filled_++;
    }
    changed_.notify_all();
    if (last) return;
  }
}

size_t ReadAheadStream::Read(uint8_t* buffer, size_t size) {
  if (size == 0) return 0;
  // The thread stays joinable until the destructor joins it, even after Work has returned, so this
  // is true only if it never started.
  if (!thread_.joinable()) return inner_->Read(buffer, size);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return filled_ > read_; });
    Piece& piece = pieces_[read_ % pieces_.size()];
    if (piece.error) std::rethrow_exception(piece.error);
    if (position_ < piece.size) {
      // The thread does not touch a piece until the reader has finished it.
      lock.unlock();
      const size_t n = std::min(size, piece.size - position_);
      std::memcpy(buffer, piece.data.get() + position_, n);
      position_ += n;
      return n;
    }
    // read_ stays on the last piece, so further calls return 0 again.
    if (piece.last) return 0;
    position_ = 0;
    read_++;
    changed_.notify_all();
  }
}

std::unique_ptr<InStream> ReadAhead(std::unique_ptr<InStream> stream) {
  return std::make_unique<ReadAheadStream>(std::move(stream), 4 << 20, 3);
}

}  // namespace orv
