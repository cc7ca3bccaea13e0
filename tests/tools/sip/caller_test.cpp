#include <gtest/gtest.h>
#include <spandsp.h>

#include <string>
#include <vector>

#include "tools/sip/caller/caller_options.h"
#include "tools/sip/caller/rtp_recorder.h"
#include "tools/sip/caller/telephone_event.h"
#include "tools/sip/media/test_audio.h"

namespace dk6::caller {
namespace {

// --- recordings follow the RTP timestamp ---

struct Packet {
  uint32_t ssrc;
  uint32_t timestamp;
  std::string payload;
};

std::string Record(const std::vector<Packet>& packets) {
  RtpRecorder recorder;
  for (const auto& p : packets)
    recorder.Add(p.ssrc, p.timestamp, reinterpret_cast<const uint8_t*>(p.payload.data()), p.payload.size());
  return recorder.Audio();
}

TEST(RtpRecorderTest, PlacesAudioByTimestamp) {
  const std::string silence(1, '\xFF');
  struct Case {
    const char* name;
    std::vector<Packet> packets;
    std::string audio;
  };
  const Case cases[] = {
      {"in order", {{1, 1000, "ab"}, {1, 1002, "cd"}}, "abcd"},
      {"a lost packet leaves silence in its place", {{1, 1000, "ab"}, {1, 1004, "ef"}}, "ab" + silence + silence + "ef"},
      {"a late packet fills the hole it left",
       {{1, 1000, "ab"}, {1, 1004, "ef"}, {1, 1002, "cd"}},
       "abcdef"},
      {"a repeated packet changes nothing", {{1, 1000, "ab"}, {1, 1002, "cd"}, {1, 1002, "cd"}}, "abcd"},
      {"the timestamp wraps", {{1, 0xFFFFFFFE, "ab"}, {1, 0, "cd"}}, "abcd"},
      {"older than the first packet", {{1, 1000, "ab"}, {1, 998, "zz"}}, "ab"},
      {"a new SSRC goes on at the end", {{1, 1000, "ab"}, {2, 50, "cd"}}, "abcd"},
      {"a jump of more than a second goes on at the end", {{1, 1000, "ab"}, {1, 1002 + 8001, "cd"}}, "abcd"},
      {"a step back of more than a second goes on at the end", {{1, 20000, "ab"}, {1, 5000, "cd"}}, "abcd"},
      {"a packet reaching past the end extends it", {{1, 1000, "abcd"}, {1, 1002, "CDEF"}}, "abCDEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Record(c.packets), c.audio) << c.name;

  // One second of gap is still a gap, filled to the byte.
  EXPECT_EQ(Record({{1, 0, "a"}, {1, 8001, "b"}}), "a" + std::string(8000, '\xFF') + "b");
}

TEST(RtpRecorderTest, KeysInTheSameSequenceSpaceDoNotShiftTheAudio) {
  // A sender that puts telephone events between audio packets: the recorder
  // sees only the audio, whose timestamps leave no gap.
  RtpRecorder recorder;
  std::string sent;
  for (uint32_t frame = 0; frame < 50; ++frame) {
    std::string payload(160, static_cast<char>('A' + frame % 26));
    recorder.Add(7, 160 * frame, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    sent += payload;
  }
  EXPECT_EQ(recorder.Audio(), sent);
}

// --- RFC 4733 packets of one key ---

TEST(TelephoneEventTest, OneKeyIsAPacketPerFrameThenThreeEndPackets) {
  const std::vector<TelephoneEventPacket> packets = TelephoneEventPackets('#', 100);
  ASSERT_EQ(packets.size(), 7u);  // 5 frames, the last of them repeated twice
  for (size_t i = 0; i < packets.size(); ++i) {
    const auto& p = packets[i];
    const bool end = i >= 4;
    const int duration = (end ? 5 : static_cast<int>(i) + 1) * 160;
    EXPECT_EQ(p.frame, static_cast<int>(i));
    EXPECT_EQ(p.marker, i == 0);
    EXPECT_EQ(p.payload[0], 11) << "# is event 11";
    EXPECT_EQ(p.payload[1], (end ? 0x80 : 0) | 10) << i;
    EXPECT_EQ(p.payload[2] << 8 | p.payload[3], duration) << i;
  }
}

TEST(TelephoneEventTest, EventCodes) {
  const std::string keys = "0123456789*#ABCD";
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(TelephoneEventCode(keys[i]), static_cast<int>(i));
  for (char other : {'a', 'E', ' ', '\0'}) EXPECT_EQ(TelephoneEventCode(other), -1) << other;
  EXPECT_TRUE(TelephoneEventPackets('x', 100).empty());
  EXPECT_EQ(TelephoneEventPackets('1', 30).size(), 4u) << "a part frame counts as a frame";
}

// --- command line ---

TEST(CallerOptionsTest, KeyLists) {
  auto keys = ParseKeyList("1@2000,#@2500,d@3000");
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[1].key, '#');
  EXPECT_EQ((*keys)[1].at_ms, 2500);
  EXPECT_EQ((*keys)[2].key, 'D') << "letters are keys A-D in either case";
  for (const char* bad : {"", "1", "1@", "@100", "E@100", "1@-5", "1@x", "1@100,", "12@100"})
    EXPECT_FALSE(ParseKeyList(bad)) << bad;
}

TEST(CallerOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{"sip:a@127.0.0.1"}, true},
      {{}, false},
      {{"a@127.0.0.1"}, false},
      {{"sip:a@127.0.0.1", "sip:b@127.0.0.1"}, false},
      {{"--calls", "0", "sip:a@127.0.0.1"}, false},
      {{"--rtp-port", "7001", "sip:a@127.0.0.1"}, false},
      {{"--rtp-port", "65530", "--calls", "4", "sip:a@127.0.0.1"}, false},
      {{"--rtp-range", "40000-44000", "sip:a@127.0.0.1"}, true},
      {{"--rtp-range", "40000", "sip:a@127.0.0.1"}, false},
      {{"--rtp-range", "44000-40000", "sip:a@127.0.0.1"}, false},
      {{"--rtp-range", "40000-70000", "sip:a@127.0.0.1"}, false},
      {{"--hangup-after", "5000", "--wait-bye", "5000", "sip:a@127.0.0.1"}, false},
      {{"--keys", "1@100,2@200", "sip:a@127.0.0.1"}, false},  // closer than the key and its end packets
      {{"--keys", "1@100,2@260", "sip:a@127.0.0.1"}, true},
      {{"--keys", "1@4900", "--hangup-after", "5000", "sip:a@127.0.0.1"}, false},
      {{"--dtmf", "tones", "sip:a@127.0.0.1"}, false},
      {{"--dtmf", "inband", "--key-ms", "60", "sip:a@127.0.0.1"}, true},
      {{"--key-ms", "10", "sip:a@127.0.0.1"}, false},
      {{"--bogus", "1", "sip:a@127.0.0.1"}, false},
      {{"sip:a@127.0.0.1", "--audio"}, false},
  };
  for (const auto& c : cases) {
    ParsedOptions parsed = ParseCallerOptions(c.args);
    EXPECT_EQ(parsed.options.has_value(), c.ok) << ::testing::PrintToString(c.args) << " " << parsed.error;
    EXPECT_EQ(parsed.error.empty(), c.ok) << ::testing::PrintToString(c.args);
  }
}

TEST(CallerOptionsTest, PathsAndKeysOfEachCall) {
  EXPECT_EQ(ForCall("/tmp/rec-%d.ul", 12), "/tmp/rec-12.ul");
  EXPECT_EQ(ForCall("load%d-%d", 3), "load3-3");
  EXPECT_EQ(ForCall("plain.ul", 3), "plain.ul");

  EXPECT_EQ(VariedKey('1', 1), '2');
  EXPECT_EQ(VariedKey('9', 1), '*');
  EXPECT_EQ(VariedKey('D', 1), '0');
  EXPECT_EQ(VariedKey('5', 16), '5');
  EXPECT_EQ(VariedKey('5', 100), '9');
}

// --- generated test audio ---

TEST(TestAudioTest, EverySeedGivesOwnAudioThatNoKeyDetectorTakesForAKey) {
  std::vector<std::string> seen;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const std::string audio = testaudio::MakeTestAudio(8000 * 10, seed);
    ASSERT_EQ(audio.size(), 80000u);
    for (const auto& other : seen) EXPECT_NE(audio.substr(0, 1600), other.substr(0, 1600)) << seed;
    seen.push_back(audio);

    std::vector<int16_t> pcm;
    for (char u : audio) pcm.push_back(ulaw_to_linear(static_cast<uint8_t>(u)));
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    for (size_t at = 0; at < pcm.size(); at += 160) dtmf_rx(rx, pcm.data() + at, 160);  // as packets come
    char keys[32] = {};
    const size_t found = dtmf_rx_get(rx, keys, sizeof keys - 1);
    dtmf_rx_free(rx);
    EXPECT_EQ(found, 0u) << "seed " << seed << " gave keys " << keys;
  }
}

}  // namespace
}  // namespace dk6::caller
