// Keys carried as RTP telephone-events (RFC 4733).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sip/dtmf_keys.h"

namespace dk6::sip {

// Turns a peer's telephone-event packets into key-down and key-up.
//
// Events are told apart by their RTP timestamp, so a key pressed twice is
// two keys even when the end packets of the first were lost, and the
// repeated end packets of one key give one key-up. The key's length is the
// duration the peer reports: key-up lies that far after key-down.
class TelephoneEventReceiver {
 public:
  // A key held without any packet for this long is taken as released.
  static constexpr uint32_t kSilentReleaseMs = 500;

  // False when the payload is too short or its event is not one of the
  // sixteen keys (nothing changes then).
  bool OnPacket(uint32_t timestamp, const uint8_t* payload, size_t length, uint32_t now_ticks,
                std::vector<KeyTransition>& out);
  // Releases a key whose end packets never came.
  void Poll(uint32_t now_ticks, std::vector<KeyTransition>& out);

 private:
  bool active_ = false;
  bool ended_ = false;
  uint32_t event_timestamp_ = 0;
  int code_ = -1;
  char key_ = 0;
  uint32_t down_ticks_ = 0;
  uint32_t last_packet_ticks_ = 0;
};

// Sends one key as telephone-events: a packet every 20 ms while the key is
// held (the first with the marker), then three end packets.
class TelephoneEventSender {
 public:
  static constexpr uint32_t kKeyMs = 100;
  static constexpr int kEndPackets = 3;

  struct Packet {
    bool marker = false;
    uint32_t timestamp = 0;
    std::array<uint8_t, 4> payload{};
  };

  // Starts a key (event code 0..15) whose packets carry the timestamp.
  void Start(int code, uint32_t timestamp);
  bool active() const { return active_; }
  // The packet of this 20 ms tick; empty once the key is done.
  std::optional<Packet> Tick();

 private:
  bool active_ = false;
  int code_ = 0;
  uint32_t timestamp_ = 0;
  uint32_t duration_ = 0;
  int ticks_ = 0;
  int end_packets_sent_ = 0;
};

}  // namespace dk6::sip
