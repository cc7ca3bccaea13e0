#include "platform/sip/inband_dtmf.h"

#include <spandsp.h>

#include <algorithm>
#include <string>

namespace dk6::sip {

InbandDtmfDetector::InbandDtmfDetector() : rx_(dtmf_rx_init(nullptr, nullptr, nullptr)) {
  dtmf_rx_set_realtime_callback(rx_, &InbandDtmfDetector::OnTone, this);
}

InbandDtmfDetector::~InbandDtmfDetector() { dtmf_rx_free(rx_); }

void InbandDtmfDetector::OnTone(void* user, int code, int, int) {
  auto* self = static_cast<InbandDtmfDetector*>(user);
  if (!self->out_) return;
  if (self->key_down_ && code != self->key_down_) {
    self->out_->push_back({false, self->key_down_, self->ticks_});
    self->key_down_ = 0;
  }
  if (code && !self->key_down_) {
    const auto event = EventOfKey(static_cast<char>(code));
    if (!event) return;
    self->key_down_ = static_cast<char>(code);
    self->out_->push_back({true, self->key_down_, self->ticks_});
  }
}

void InbandDtmfDetector::Feed(const int16_t* samples, size_t count, uint32_t end_ticks,
                              std::vector<KeyTransition>& out) {
  ticks_ = end_ticks;
  out_ = &out;
  dtmf_rx(rx_, samples, static_cast<int>(count));
  out_ = nullptr;
}

InbandDtmfGenerator::InbandDtmfGenerator() : tx_(dtmf_tx_init(nullptr)) { dtmf_tx_set_timing(tx_, kToneMs, kPauseMs); }

InbandDtmfGenerator::~InbandDtmfGenerator() { dtmf_tx_free(tx_); }

void InbandDtmfGenerator::Put(std::string_view keys) {
  std::string valid;
  for (char key : keys)
    if (const auto event = EventOfKey(key)) valid += *KeyOfEvent(*event);
  if (valid.empty()) return;
  dtmf_tx_put(tx_, valid.c_str(), static_cast<int>(valid.size()));
  active_ = true;
}

void InbandDtmfGenerator::Clear() {
  dtmf_tx_init(tx_);
  dtmf_tx_set_timing(tx_, kToneMs, kPauseMs);
  active_ = false;
}

bool InbandDtmfGenerator::NextFrame(int16_t* samples, size_t count) {
  if (!active_) return false;
  const int made = dtmf_tx(tx_, samples, static_cast<int>(count));
  const size_t produced = static_cast<size_t>(std::max(made, 0));
  std::fill(samples + produced, samples + count, int16_t{0});
  if (produced < count) active_ = false;
  return produced > 0;
}

}  // namespace dk6::sip
