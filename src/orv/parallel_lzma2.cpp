#include "parallel_lzma2.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "lzma_decoder.hpp"

namespace orv {
namespace {

// The reader's step while decoding a block, so that a stop request is seen soon.
constexpr size_t kStep = 1 << 20;

// The packed bytes of one block, followed by the end-of-stream byte.
class OwnedMemoryStream : public InStream {
 public:
  explicit OwnedMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    size_t n = std::min(size, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

}  // namespace

// Blocks smaller than min_block (1 MiB unless a test asks otherwise) are joined with the
// next: a fresh decoder per tiny block would cost more than it saves.
std::vector<Lzma2Block> FindLzma2Blocks(ByteSource& source, uint64_t offset, uint64_t size, uint64_t out_size,
                                        uint64_t min_block) {
  std::vector<Lzma2Block> blocks;
  uint64_t at = 0, total = 0;
  while (true) {
    if (at >= size) return {};  // no end marker
    uint8_t head[6] = {};
    source.ReadAt(offset + at, head, size_t(std::min<uint64_t>(6, size - at)));
    uint8_t control = head[0];
    if (control == 0) break;
    uint64_t unpacked, length;
    bool reset;
    if (control == 1 || control == 2) {
      unpacked = ((uint32_t(head[1]) << 8) | head[2]) + 1u;
      length = 3 + unpacked;
      reset = control == 1;
    } else if (control >= 0x80) {
      unpacked = ((uint32_t(control & 0x1F) << 16) | (uint32_t(head[1]) << 8) | head[2]) + 1u;
      unsigned mode = (control >> 5) & 3;
      length = 5 + (mode >= 2 ? 1 : 0) + (((uint32_t(head[3]) << 8) | head[4]) + 1u);
      reset = mode == 3;
    } else {
      return {};
    }
    if (length > size - at) return {};
    if (reset && (blocks.empty() || blocks.back().unpacked >= min_block)) {
      blocks.push_back({at, 0, 0});
    } else if (blocks.empty()) {
      return {};  // the stream must begin with a reset
    }
    blocks.back().packed += length;
    blocks.back().unpacked += unpacked;
    total += unpacked;
    if (total > out_size) return {};
    at += length;
  }
  if (total != out_size) return {};
  return blocks;
}

unsigned Lzma2DecodeThreads(const std::vector<Lzma2Block>& blocks, unsigned wanted, uint64_t memory) {
  unsigned threads = wanted ? wanted : std::max(1u, std::thread::hardware_concurrency());
  threads = unsigned(std::min<size_t>(threads, blocks.size()));
  uint64_t largest = 0;
  for (const Lzma2Block& b : blocks) largest = std::max(largest, b.unpacked + b.packed);
  // Each thread holds one block, and the reader one more.
  while (threads > 1 && (threads + 1) * largest > memory) threads--;
  return std::max(threads, 1u);
}

ParallelLzma2Stream::ParallelLzma2Stream(ByteSource& source, uint64_t offset, std::vector<Lzma2Block> blocks,
                                         unsigned threads, size_t window)
    : source_(source), offset_(offset), window_(window), blocks_(std::move(blocks)), slots_(blocks_.size()) {
  ahead_ = std::min<size_t>(size_t(threads) + 1, blocks_.size());
  for (unsigned i = 0; i < threads; i++) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads; with none, Read decodes each block itself
    }
  }
}

ParallelLzma2Stream::~ParallelLzma2Stream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& t : workers_) t.join();
}

void ParallelLzma2Stream::Decode(size_t index, Slot& slot) {
  const Lzma2Block& block = blocks_[index];
  try {
    std::vector<uint8_t> packed(size_t(block.packed) + 1, 0);  // the last byte ends the stream
    {
      std::lock_guard<std::mutex> lock(source_mutex_);
      source_.ReadAt(offset_ + block.offset, packed.data(), size_t(block.packed));
    }
    size_t size = size_t(block.unpacked);
    // Large and written once: on large pages one page fault per 2 MiB instead of one per
    // 4 KiB, whose cost would take most of a second thread's gain.
    auto out = std::make_unique<LargeBlock>(std::max<size_t>(size, 1));
    Lzma2Stream stream(std::make_unique<OwnedMemoryStream>(std::move(packed)), out->data(), size, window_);
    for (size_t done = 0; done < size;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
      }
      size_t step = std::min(kStep, size - done);
      size_t got = ReadFull(stream, out->data() + done, step);
      if (got != step) Fail("LZMA2 data ended early");
      done += got;
    }
    // The block's last chunk must have used exactly its packed bytes, as the sequential
    // decoder checks when it moves on to the next chunk.
    uint8_t end;
    if (stream.Read(&end, 1) != 0) Fail("LZMA2 data is longer than declared");
    slot.data = std::move(out);
  } catch (const std::bad_alloc&) {
    slot.error = "out of memory while decoding in parallel";
  } catch (const std::exception& e) {
    slot.error = e.what();
    if (slot.error.empty()) slot.error = "LZMA2 data is damaged";
  }
}

void ParallelLzma2Stream::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stop_ || next_ >= blocks_.size() || next_ < current_ + ahead_; });
    if (stop_ || next_ >= blocks_.size()) return;
    size_t index = next_++;
    lock.unlock();
    Slot result;
    Decode(index, result);
    lock.lock();
    slots_[index].data = std::move(result.data);
    slots_[index].error = std::move(result.error);
    slots_[index].ready = true;
    changed_.notify_all();
  }
}

size_t ParallelLzma2Stream::Read(uint8_t* buffer, size_t size) {
  if (size == 0) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (current_ < blocks_.size()) {
    Slot& slot = slots_[current_];
    if (!slot.ready && workers_.empty()) {
      next_ = current_ + 1;
      lock.unlock();
      Decode(current_, slot);
      lock.lock();
      slot.ready = true;
    }
    changed_.wait(lock, [&] { return slot.ready; });
    if (!slot.error.empty()) Fail(slot.error);
    uint64_t left = blocks_[current_].unpacked - position_;
    if (left == 0) {
      slot.data.reset();
      current_++;
      position_ = 0;
      changed_.notify_all();
      continue;
    }
    // The block's bytes change no more; only this reader frees them.
    const uint8_t* from = slot.data->data() + position_;
    size_t n = size_t(std::min<uint64_t>(size, left));
    position_ += n;
    lock.unlock();
    std::memcpy(buffer, from, n);
    return n;
  }
  return 0;
}

}  // namespace orv
