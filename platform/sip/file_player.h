// Plays a headerless 8-bit mu-law file from a byte offset, one 20 ms frame
// at a time, counting the bytes that actually left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/unique_fd.h"

namespace dk6::sip {

class FilePlayer {
 public:
  // 0, or the errno of opening the file. A negative offset counts as 0.
  int Open(const std::string& path, int64_t offset);
  bool active() const { return fd_.valid(); }
  // True when nothing is left to play (the offset was at or beyond the end).
  bool at_end() const { return buffered_from_ >= buffer_.size(); }
  // Fills the frame: file bytes, the rest 0xFF (mu-law silence). Returns how
  // many bytes came from the file; 0 once the file is used up.
  size_t NextFrame(uint8_t* frame, size_t frame_size);
  // Bytes sent since the start offset.
  int64_t bytes_sent() const { return sent_; }
  // Closes the file; returns the bytes sent.
  int64_t Close();

 private:
  bool Refill();

  os::UniqueFd fd_;
  int64_t read_position_ = 0;
  int64_t sent_ = 0;
  std::vector<uint8_t> buffer_;
  size_t buffered_from_ = 0;
};

}  // namespace dk6::sip
