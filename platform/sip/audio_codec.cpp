#include "platform/sip/audio_codec.h"

#include <spandsp.h>

namespace dk6::sip {
namespace {

constexpr size_t kGsmFrameBytes = 33;

}  // namespace

int16_t MuLawToLinear(uint8_t code) { return ulaw_to_linear(code); }

uint8_t LinearToMuLaw(int16_t sample) { return linear_to_ulaw(sample); }

AudioCodecState::AudioCodecState(AudioCodec codec) : codec_(codec) {
  if (codec_ == AudioCodec::kGsm) {
    gsm_decoder_ = gsm0610_init(nullptr, GSM0610_PACKING_VOIP);
    gsm_encoder_ = gsm0610_init(nullptr, GSM0610_PACKING_VOIP);
  }
}

AudioCodecState::~AudioCodecState() {
  if (gsm_decoder_) gsm0610_free(gsm_decoder_);
  if (gsm_encoder_) gsm0610_free(gsm_encoder_);
}

bool AudioCodecState::Decode(const uint8_t* payload, size_t length, std::vector<uint8_t>& mulaw) {
  mulaw.clear();
  if (length == 0) return false;
  switch (codec_) {
    case AudioCodec::kPcmu:
      if (length > kMaxPacketSamples) return false;
      mulaw.assign(payload, payload + length);
      return true;
    case AudioCodec::kPcma:
      if (length > kMaxPacketSamples) return false;
      mulaw.resize(length);
      for (size_t i = 0; i < length; ++i) mulaw[i] = alaw_to_ulaw(payload[i]);
      return true;
    case AudioCodec::kGsm: {
      if (length % kGsmFrameBytes != 0 || length / kGsmFrameBytes * kFrameSamples > kMaxPacketSamples) return false;
      std::vector<int16_t> samples(length / kGsmFrameBytes * kFrameSamples);
      const int decoded = gsm0610_decode(gsm_decoder_, samples.data(), payload, static_cast<int>(length));
      if (decoded <= 0) return false;
      mulaw.resize(static_cast<size_t>(decoded));
      for (size_t i = 0; i < mulaw.size(); ++i) mulaw[i] = linear_to_ulaw(samples[i]);
      return true;
    }
  }
  return false;
}

void AudioCodecState::Encode(const int16_t* samples, std::vector<uint8_t>& payload) {
  switch (codec_) {
    case AudioCodec::kPcmu:
      payload.resize(kFrameSamples);
      for (size_t i = 0; i < kFrameSamples; ++i) payload[i] = linear_to_ulaw(samples[i]);
      return;
    case AudioCodec::kPcma:
      payload.resize(kFrameSamples);
      for (size_t i = 0; i < kFrameSamples; ++i) payload[i] = linear_to_alaw(samples[i]);
      return;
    case AudioCodec::kGsm: {
      payload.resize(kGsmFrameBytes);
      const int bytes = gsm0610_encode(gsm_encoder_, payload.data(), samples, static_cast<int>(kFrameSamples));
      payload.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
      return;
    }
  }
}

}  // namespace dk6::sip
