#include "tests/platform/sip/pcap_writer.h"

#include <algorithm>
#include <fstream>

namespace dk6::sip::testing {
namespace {

constexpr uint16_t kPort = 6000;

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}

// pcap headers are in the writer's byte order: little-endian here.
void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t Checksum(const std::string& bytes, size_t from, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2)
    sum +=
        static_cast<uint32_t>(static_cast<uint8_t>(bytes[from + i]) << 8 | static_cast<uint8_t>(bytes[from + i + 1]));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

void WritePcap(const std::string& path, const std::vector<TimedPacket>& packets) {
  std::string out;
  PutLe32(out, 0xA1B2C3D4);
  out += std::string("\x02\x00\x04\x00", 4);  // version 2.4
  PutLe32(out, 0);                            // time zone
  PutLe32(out, 0);                            // accuracy
  PutLe32(out, 65535);                        // snapshot length
  PutLe32(out, 1);                            // Ethernet
  for (const TimedPacket& packet : packets) {
    const std::string rtp = RtpBytes(packet.rtp);
    std::string frame(12, '\0');  // MAC addresses
    Put16(frame, 0x0800);
    const size_t ip = frame.size();
    frame += "\x45";
    frame += '\0';
    Put16(frame, static_cast<uint16_t>(20 + 8 + rtp.size()));
    Put16(frame, 0);       // identification
    Put16(frame, 0x4000);  // do not fragment
    frame += static_cast<char>(64);
    frame += static_cast<char>(17);  // UDP
    Put16(frame, 0);                 // checksum, below
    frame += std::string("\x7F\x00\x00\x01\x7F\x00\x00\x01", 8);
    const uint16_t checksum = Checksum(frame, ip, 20);
    frame[ip + 10] = static_cast<char>(checksum >> 8);
    frame[ip + 11] = static_cast<char>(checksum & 0xFF);
    Put16(frame, kPort);
    Put16(frame, kPort);
    Put16(frame, static_cast<uint16_t>(8 + rtp.size()));
    Put16(frame, 0);  // no UDP checksum; SIPp computes its own
    frame += rtp;
    PutLe32(out, static_cast<uint32_t>(1'700'000'000 + packet.time_us / 1'000'000));
    PutLe32(out, static_cast<uint32_t>(packet.time_us % 1'000'000));
    PutLe32(out, static_cast<uint32_t>(frame.size()));
    PutLe32(out, static_cast<uint32_t>(frame.size()));
    out += frame;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
}

std::vector<TimedPacket> AudioPackets(const std::string& mulaw, uint32_t ssrc, uint64_t t0_us, uint32_t timestamp0) {
  std::vector<TimedPacket> packets;
  for (size_t at = 0; at + 160 <= mulaw.size(); at += 160) {
    TimedPacket packet;
    packet.time_us = t0_us + at / 160 * 20'000;
    packet.rtp.payload_type = 0;
    packet.rtp.marker = at == 0;
    packet.rtp.timestamp = timestamp0 + static_cast<uint32_t>(at);
    packet.rtp.ssrc = ssrc;
    packet.rtp.payload = mulaw.substr(at, 160);
    packets.push_back(packet);
  }
  return packets;
}

std::vector<TimedPacket> KeyPackets(int event, int ms, uint32_t ssrc, uint64_t t0_us, uint32_t timestamp) {
  std::vector<TimedPacket> packets;
  const auto add = [&](int at_ms, bool end, int duration_ms) {
    TimedPacket packet;
    packet.time_us = t0_us + static_cast<uint64_t>(at_ms) * 1000 + 500;  // just after the audio packet of that time
    packet.rtp.payload_type = 101;
    packet.rtp.marker = at_ms == 0;
    packet.rtp.timestamp = timestamp;
    packet.rtp.ssrc = ssrc;
    const uint16_t duration = static_cast<uint16_t>(duration_ms * 8);
    packet.rtp.payload = {static_cast<char>(event), static_cast<char>(end ? 0x8A : 0x0A),
                          static_cast<char>(duration >> 8), static_cast<char>(duration & 0xFF)};
    packets.push_back(packet);
  };
  for (int t = 0; t + 20 < ms; t += 20) add(t, false, t + 20);
  for (int i = 0; i < 3; ++i) add(ms - 20 + 20 * i, true, ms);
  return packets;
}

std::vector<TimedPacket> Interleave(std::vector<TimedPacket> packets, uint16_t first_sequence) {
  std::stable_sort(packets.begin(), packets.end(),
                   [](const TimedPacket& a, const TimedPacket& b) { return a.time_us < b.time_us; });
  for (TimedPacket& packet : packets) packet.rtp.sequence = first_sequence++;
  return packets;
}

}  // namespace dk6::sip::testing
