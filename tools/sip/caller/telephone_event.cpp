#include "tools/sip/caller/telephone_event.h"

#include "tools/sip/caller/caller_options.h"

namespace dk6::caller {

namespace {

constexpr uint8_t kEndBit = 0x80;
constexpr uint8_t kVolume = 10;  // -10 dBm0
constexpr int kSamplesPerFrame = 160;
constexpr int kEndCopies = 3;

}  // namespace

int TelephoneEventCode(char key) {
  size_t at = kKeyOrder.find(key);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::vector<TelephoneEventPacket> TelephoneEventPackets(char key, int duration_ms) {
  std::vector<TelephoneEventPacket> packets;
  const int code = TelephoneEventCode(key);
  if (code < 0 || duration_ms <= 0) return packets;
  const int frames = (duration_ms + 19) / 20;
  for (int frame = 0; frame < frames + kEndCopies - 1; ++frame) {
    const bool end = frame >= frames - 1;
    const int duration = (end ? frames : frame + 1) * kSamplesPerFrame;
    TelephoneEventPacket packet;
    packet.frame = frame;
    packet.marker = frame == 0;
    packet.payload = {static_cast<uint8_t>(code), static_cast<uint8_t>((end ? kEndBit : 0) | kVolume),
                      static_cast<uint8_t>(duration >> 8), static_cast<uint8_t>(duration & 0xFF)};
    packets.push_back(packet);
  }
  return packets;
}

}  // namespace dk6::caller
