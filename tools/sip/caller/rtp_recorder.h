// The audio a stream carries, placed by RTP timestamp.
//
// Timestamps, not sequence numbers, give an 8-bit mu-law sample its place:
// a sender may put other packets (telephone events) in the same sequence
// space. A short gap (lost packets) is filled with mu-law silence so later
// audio keeps its place in time; a late packet inside the audio already
// held overwrites its place; a jump of more than a second either way, or a
// new SSRC, is a new start and the audio goes on at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dk6::caller {

class RtpRecorder {
 public:
  static constexpr uint8_t kSilence = 0xFF;
  static constexpr int64_t kMaxGap = 8000;  // samples: one second

  void Add(uint32_t ssrc, uint32_t timestamp, const uint8_t* payload, size_t size);
  const std::string& Audio() const { return audio_; }

 private:
  std::string audio_;
  bool started_ = false;
  uint32_t ssrc_ = 0;
  uint32_t base_timestamp_ = 0;  // the timestamp of byte base_position_
  int64_t base_position_ = 0;
};

}  // namespace dk6::caller
