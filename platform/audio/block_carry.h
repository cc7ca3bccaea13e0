// Splits a stream of bytes or samples into whole blocks of a fixed size,
// holding a partial block until the items that complete it arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dk6::audio {

template <typename T>
class BlockCarry {
 public:
  explicit BlockCarry(size_t block_size) : block_size_(block_size) { held_.reserve(block_size); }

  // Calls `whole_blocks` with spans whose length is a multiple of the block
  // size, in stream order.
  template <typename Fn>
  void Feed(std::span<const T> src, Fn&& whole_blocks) {
    if (!held_.empty()) {
      const size_t take = std::min(block_size_ - held_.size(), src.size());
      held_.insert(held_.end(), src.begin(), src.begin() + static_cast<std::ptrdiff_t>(take));
      src = src.subspan(take);
      if (held_.size() < block_size_) return;
      whole_blocks(std::span<const T>(held_));
      held_.clear();
    }
    const size_t whole = src.size() / block_size_ * block_size_;
    if (whole > 0) whole_blocks(src.first(whole));
    held_.assign(src.begin() + static_cast<std::ptrdiff_t>(whole), src.end());
  }

  // Completes the partial block with `fill` and passes it on; nothing when
  // no partial block is held.
  template <typename Fn>
  void PadAndFlush(T fill, Fn&& whole_blocks) {
    if (held_.empty()) return;
    held_.resize(block_size_, fill);
    whole_blocks(std::span<const T>(held_));
    held_.clear();
  }

  // Whole blocks that `src_size` more items can complete, whatever is held.
  size_t MaxBlocksFor(size_t src_size) const { return (src_size + block_size_ - 1) / block_size_; }

 private:
  size_t block_size_;
  std::vector<T> held_;
};

}  // namespace dk6::audio
