// Records a call's audio (as mu-law) into a file from a byte offset.
//
// Byte positions follow the RTP timestamp, not the arrival order or the
// sequence number: a short gap (lost packets) is filled with mu-law silence
// so that later audio lands where it belongs in time; a late packet is
// written into its place (never before the recording's start); a jump (a new stream, or a sender that restarted
// its clock) carries on without filling, so nothing is written while no RTP
// comes. The file is never truncated. Audio reaches the file a second at a
// time (and at Close), not one packet at a time: a hundred recordings would
// otherwise cost five thousand writes a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/unique_fd.h"

namespace dk6::sip {

class FileRecorder {
 public:
  // Longest stretch filled with silence, and how far back a late packet may
  // still be placed: one second of audio.
  static constexpr uint32_t kMaxGapSamples = 8000;

  // 0, or the errno of opening the file. The file is created when missing;
  // an offset beyond its end (or negative) starts at its end.
  int Open(const std::string& path, int64_t offset);
  bool active() const { return fd_.valid(); }
  // Places mu-law samples whose first one has the RTP timestamp. 0, or the
  // errno of a failed write.
  int Write(uint32_t ssrc, uint32_t timestamp, const uint8_t* samples, size_t count);
  // Bytes from the start offset to the furthest byte written.
  int64_t bytes_written() const { return high_ - start_; }
  // Closes the file (its data reaches the file system first); 0 or the errno.
  int Close();

 private:
  int WriteAt(int64_t position, const uint8_t* data, size_t count);
  int FillAt(int64_t position, size_t count);
  int Flush();

  os::UniqueFd fd_;
  std::vector<uint8_t> pending_;  // bytes for the file from pending_at_ on
  int64_t pending_at_ = 0;
  int64_t start_ = 0;
  int64_t position_ = 0;  // where the sample with next_timestamp_ goes
  int64_t high_ = 0;
  bool synced_ = false;
  uint32_t ssrc_ = 0;
  uint32_t next_timestamp_ = 0;
};

}  // namespace dk6::sip
