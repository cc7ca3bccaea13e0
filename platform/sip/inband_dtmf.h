// Keys as tones in the audio (DTMF), detected and generated with spandsp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sip/dtmf_keys.h"

struct dtmf_rx_state_s;
struct dtmf_tx_state_s;

namespace dk6::sip {

// Reports the start and the end of each tone; the ticks are those of the
// audio that showed the change.
class InbandDtmfDetector {
 public:
  InbandDtmfDetector();
  InbandDtmfDetector(const InbandDtmfDetector&) = delete;
  InbandDtmfDetector& operator=(const InbandDtmfDetector&) = delete;
  ~InbandDtmfDetector();

  // Linear samples whose last one was heard at end_ticks.
  void Feed(const int16_t* samples, size_t count, uint32_t end_ticks, std::vector<KeyTransition>& out);

 private:
  static void OnTone(void* user, int code, int level, int delay);

  dtmf_rx_state_s* rx_;
  char key_down_ = 0;
  uint32_t ticks_ = 0;
  std::vector<KeyTransition>* out_ = nullptr;
};

// Generates the tones of keys: 100 ms each, 60 ms apart.
class InbandDtmfGenerator {
 public:
  static constexpr int kToneMs = 100;
  static constexpr int kPauseMs = 60;

  InbandDtmfGenerator();
  InbandDtmfGenerator(const InbandDtmfGenerator&) = delete;
  InbandDtmfGenerator& operator=(const InbandDtmfGenerator&) = delete;
  ~InbandDtmfGenerator();

  // Queues the keys (characters that are no key are skipped).
  void Put(std::string_view keys);
  // Forgets every queued tone.
  void Clear();
  bool active() const { return active_; }
  // Fills `count` samples (silence after the last tone); false once all
  // queued tones have been produced.
  bool NextFrame(int16_t* samples, size_t count);

 private:
  dtmf_tx_state_s* tx_;
  bool active_ = false;
};

}  // namespace dk6::sip
