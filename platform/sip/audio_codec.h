// The codecs of the call's audio: every frame is turned into 8-bit mu-law
// (what recordings hold and prompts are made of) and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sip/sdp_offer_answer.h"

struct gsm0610_state_s;

namespace dk6::sip {

inline constexpr size_t kFrameSamples = 160;  // 20 ms at 8 kHz
// The longest payload taken from a peer: 200 ms of audio.
inline constexpr size_t kMaxPacketSamples = 1600;

class AudioCodecState {
 public:
  explicit AudioCodecState(AudioCodec codec);
  AudioCodecState(const AudioCodecState&) = delete;
  AudioCodecState& operator=(const AudioCodecState&) = delete;
  ~AudioCodecState();

  AudioCodec codec() const { return codec_; }
  // The payload as mu-law samples; false (and nothing) when the payload is
  // not a whole number of frames of the codec or is longer than kMaxPacketSamples.
  bool Decode(const uint8_t* payload, size_t length, std::vector<uint8_t>& mulaw);
  // One 20 ms frame of linear samples as the codec's payload.
  void Encode(const int16_t* samples, std::vector<uint8_t>& payload);

 private:
  AudioCodec codec_;
  gsm0610_state_s* gsm_decoder_ = nullptr;
  gsm0610_state_s* gsm_encoder_ = nullptr;
};

int16_t MuLawToLinear(uint8_t code);
uint8_t LinearToMuLaw(int16_t sample);

}  // namespace dk6::sip
