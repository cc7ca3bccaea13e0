#include "platform/sip/rfc4733.h"

namespace dk6::sip {
namespace {

constexpr uint32_t kSamplesPerMs = 8;
constexpr uint32_t kTickSamples = 160;
constexpr uint8_t kVolume = 10;  // -10 dBm0

}  // namespace

bool TelephoneEventReceiver::OnPacket(uint32_t timestamp, const uint8_t* payload, size_t length, uint32_t now_ticks,
                                      std::vector<KeyTransition>& out) {
  if (length < 4) return false;
  const int code = payload[0];
  const bool end = (payload[1] & 0x80) != 0;
  const uint32_t duration_ms = ((static_cast<uint32_t>(payload[2]) << 8) | payload[3]) / kSamplesPerMs;
  const std::optional<char> key = KeyOfEvent(code);
  if (!key) return false;
  last_packet_ticks_ = now_ticks;
  if (!active_ || timestamp != event_timestamp_ || code != code_) {
    if (active_ && !ended_) out.push_back({false, key_, now_ticks});
    active_ = true;
    ended_ = false;
    event_timestamp_ = timestamp;
    code_ = code;
    key_ = *key;
    down_ticks_ = now_ticks;
    out.push_back({true, key_, down_ticks_});
  }
  if (end && !ended_) {
    ended_ = true;
    out.push_back({false, key_, down_ticks_ + duration_ms});
  }
  return true;
}

void TelephoneEventReceiver::Poll(uint32_t now_ticks, std::vector<KeyTransition>& out) {
  if (!active_ || ended_ || now_ticks - last_packet_ticks_ < kSilentReleaseMs) return;
  ended_ = true;
  out.push_back({false, key_, now_ticks});
}

void TelephoneEventSender::Start(int code, uint32_t timestamp) {
  active_ = true;
  code_ = code;
  timestamp_ = timestamp;
  duration_ = 0;
  ticks_ = 0;
  end_packets_sent_ = 0;
}

std::optional<TelephoneEventSender::Packet> TelephoneEventSender::Tick() {
  if (!active_) return std::nullopt;
  Packet packet;
  packet.timestamp = timestamp_;
  const uint32_t key_samples = kKeyMs * kSamplesPerMs;
  bool end = false;
  if (duration_ < key_samples) {
    duration_ += kTickSamples;
    packet.marker = ticks_ == 0;
    end = duration_ >= key_samples;
  } else {
    end = true;
  }
  ++ticks_;
  if (end && ++end_packets_sent_ >= kEndPackets) active_ = false;
  packet.payload[0] = static_cast<uint8_t>(code_);
  packet.payload[1] = static_cast<uint8_t>((end ? 0x80 : 0) | kVolume);
  packet.payload[2] = static_cast<uint8_t>(duration_ >> 8);
  packet.payload[3] = static_cast<uint8_t>(duration_ & 0xFF);
  return packet;
}

}  // namespace dk6::sip
