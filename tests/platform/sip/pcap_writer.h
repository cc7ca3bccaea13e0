// Writes RTP streams as pcap files that SIPp can play (Ethernet, IPv4, UDP),
// so that the tests make their media in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/sip/test_peer.h"

namespace dk6::sip::testing {

struct TimedPacket {
  uint64_t time_us = 0;  // since the first packet
  RtpPacket rtp;
};

void WritePcap(const std::string& path, const std::vector<TimedPacket>& packets);

// 20 ms PCMU packets of the audio (its length a multiple of 160), from t0.
std::vector<TimedPacket> AudioPackets(const std::string& mulaw, uint32_t ssrc, uint64_t t0_us, uint32_t timestamp0);

// One key as RFC 4733 packets at t0 for `ms`: a packet each 20 ms, three end packets.
std::vector<TimedPacket> KeyPackets(int event, int ms, uint32_t ssrc, uint64_t t0_us, uint32_t timestamp);

// Orders the packets by time and numbers them in one sequence, as one
// sender does when it interleaves audio and telephone-events.
std::vector<TimedPacket> Interleave(std::vector<TimedPacket> packets, uint16_t first_sequence);

}  // namespace dk6::sip::testing
