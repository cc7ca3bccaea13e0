#include "platform/sip/rfc4733.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

struct Packet {
  uint32_t timestamp;
  int event;
  bool end;
  uint16_t duration;
  uint32_t now;
};

std::vector<KeyTransition> Receive(TelephoneEventReceiver& receiver, const std::vector<Packet>& packets) {
  std::vector<KeyTransition> out;
  for (const Packet& p : packets) {
    const uint8_t payload[4] = {static_cast<uint8_t>(p.event), static_cast<uint8_t>(p.end ? 0x8A : 0x0A),
                                static_cast<uint8_t>(p.duration >> 8), static_cast<uint8_t>(p.duration & 0xFF)};
    receiver.OnPacket(p.timestamp, payload, sizeof payload, p.now, out);
  }
  return out;
}

std::string Text(const std::vector<KeyTransition>& keys) {
  std::string text;
  for (const KeyTransition& k : keys)
    text += std::string(k.down ? "v" : "^") + k.key + "@" + std::to_string(k.ticks) + " ";
  return text;
}

TEST(TelephoneEventReceiverTest, KeysFollowTheEventTimestampAndDuration) {
  struct Case {
    const char* name;
    std::vector<Packet> packets;
    const char* keys;
  };
  const std::vector<Case> cases = {
      {"one key with three end packets",
       {{800, 5, false, 160, 1000},
        {800, 5, false, 320, 1020},
        {800, 5, true, 800, 1060},
        {800, 5, true, 800, 1080},
        {800, 5, true, 800, 1100}},
       "v5@1000 ^5@1100 "},
      {"the same key twice, end packets of the first lost",
       {{800, 1, false, 160, 1000},
        {800, 1, false, 320, 1020},
        {2400, 1, false, 160, 1200},
        {2400, 1, true, 480, 1240}},
       "v1@1000 ^1@1200 v1@1200 ^1@1260 "},
      {"only end packets arrive", {{100, 11, true, 640, 500}, {100, 11, true, 640, 520}}, "v#@500 ^#@580 "},
      {"a late start packet after the end", {{100, 0, true, 800, 500}, {100, 0, false, 160, 510}}, "v0@500 ^0@600 "},
      {"star and the letters",
       {{1, 10, true, 160, 0}, {2, 12, true, 160, 100}, {3, 15, true, 160, 200}},
       "v*@0 ^*@20 vA@100 ^A@120 vD@200 ^D@220 "},
      {"events that are no key", {{1, 16, false, 160, 0}, {1, 255, true, 160, 20}}, ""},
  };
  for (const Case& c : cases) {
    TelephoneEventReceiver receiver;
    EXPECT_EQ(Text(Receive(receiver, c.packets)), c.keys) << c.name;
  }
}

TEST(TelephoneEventReceiverTest, AKeyWithoutEndPacketsIsReleasedAfterSilence) {
  TelephoneEventReceiver receiver;
  auto keys = Receive(receiver, {{800, 7, false, 160, 1000}});
  receiver.Poll(1000 + TelephoneEventReceiver::kSilentReleaseMs - 1, keys);
  EXPECT_EQ(Text(keys), "v7@1000 ");
  receiver.Poll(1000 + TelephoneEventReceiver::kSilentReleaseMs, keys);
  receiver.Poll(5000, keys);
  EXPECT_EQ(Text(keys), "v7@1000 ^7@1500 ");
  const uint8_t short_payload[3] = {1, 2, 3};
  EXPECT_FALSE(receiver.OnPacket(1, short_payload, sizeof short_payload, 0, keys));
}

TEST(TelephoneEventSenderTest, AKeyIsFivePacketsThenThreeEndPacketsWithTheSameTimestamp) {
  TelephoneEventSender sender;
  sender.Start(11, 4242);
  std::vector<TelephoneEventSender::Packet> packets;
  while (auto packet = sender.Tick()) packets.push_back(*packet);
  ASSERT_EQ(packets.size(), 7u);
  const uint16_t durations[] = {160, 320, 480, 640, 800, 800, 800};
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].marker, i == 0);
    EXPECT_EQ(packets[i].timestamp, 4242u);
    EXPECT_EQ(packets[i].payload[0], 11);
    EXPECT_EQ((packets[i].payload[1] & 0x80) != 0, i >= 4) << i;
    EXPECT_EQ(packets[i].payload[2] << 8 | packets[i].payload[3], durations[i]) << i;
  }
  EXPECT_FALSE(sender.active());
  // What it sends, our receiver reads as one key of 100 ms.
  TelephoneEventReceiver receiver;
  std::vector<KeyTransition> keys;
  for (const auto& p : packets) receiver.OnPacket(p.timestamp, p.payload.data(), 4, 50, keys);
  EXPECT_EQ(Text(keys), "v#@50 ^#@150 ");
}

}  // namespace
}  // namespace dk6::sip
