// Keys as RFC 4733 telephone events: the packets of one key press.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace dk6::caller {

// The event code of a key ('0'..'9', '*', '#', 'A'..'D'); -1 for others.
int TelephoneEventCode(char key);

struct TelephoneEventPacket {
  int frame = 0;  // 20 ms frame, counted from the key's start, it goes out in
  bool marker = false;
  std::array<uint8_t, 4> payload{};
};

// The packets of a key held for duration_ms: one per 20 ms frame with the
// duration so far, the last of them marked as the end and sent three times
// (in the following frames), as receivers may lose one. All of them carry
// the timestamp of the key's start.
std::vector<TelephoneEventPacket> TelephoneEventPackets(char key, int duration_ms);

}  // namespace dk6::caller
