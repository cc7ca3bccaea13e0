// Keys end to end: the three ways in, the three ways out.
#include <cmath>
#include <thread>

#include "platform/sip/audio_codec.h"
#include "platform/sip/inband_dtmf.h"
#include "platform/sip/rfc4733.h"
#include "tests/platform/sip/control_fixture.h"

namespace dk6::sip::testing {
namespace {

RtpPacket Event(uint16_t sequence, uint32_t timestamp, int event, bool end, uint16_t duration, bool marker = false) {
  RtpPacket packet;
  packet.marker = marker;
  packet.payload_type = 101;
  packet.sequence = sequence;
  packet.timestamp = timestamp;
  packet.ssrc = 77;
  packet.payload = {static_cast<char>(event), static_cast<char>(end ? 0x8A : 0x0A), static_cast<char>(duration >> 8),
                    static_cast<char>(duration & 0xFF)};
  return packet;
}

// A key as its sender would send it: a packet every 20 ms, three end packets.
std::vector<RtpPacket> KeyPackets(uint16_t& sequence, uint32_t timestamp, int event, int ms) {
  std::vector<RtpPacket> packets;
  for (int t = 20; t < ms; t += 20)
    packets.push_back(Event(sequence++, timestamp, event, false, static_cast<uint16_t>(t * 8), t == 20));
  for (int i = 0; i < 3; ++i)
    packets.push_back(Event(sequence++, timestamp, event, true, static_cast<uint16_t>(ms * 8)));
  return packets;
}

std::string Keys(const std::vector<testing::Event>& events) {
  std::string keys;
  for (const testing::Event& e : events)
    if (e.kind == "down") keys += static_cast<char>(e.a);
  return keys;
}

// Key-up ticks minus key-down ticks, per key in order.
std::vector<int64_t> Lengths(const std::vector<testing::Event>& events) {
  std::vector<int64_t> lengths;
  int64_t down = 0;
  for (const testing::Event& e : events) {
    if (e.kind == "down") down = e.c;
    if (e.kind == "up") lengths.push_back(static_cast<uint32_t>(e.c - down));
  }
  return lengths;
}

std::vector<testing::Event> KeyEvents(const EventLog& log) {
  std::vector<testing::Event> keys;
  for (const testing::Event& e : log.Events())
    if (e.kind == "down" || e.kind == "up") keys.push_back(e);
  return keys;
}

class DtmfTest : public ControlTest {
 protected:
  void Call(int method, const std::string& sdp = "") {
    ASSERT_TRUE(Start(1, {{"gtsrv.sip.dtmf.method", std::to_string(method)}}));
    caller_ = &NewCaller();
    chan_ = Connect(*caller_, sdp);
    ASSERT_GE(chan_, 0);
  }
  TestCaller* caller_ = nullptr;
  int chan_ = -1;
};

TEST_F(DtmfTest, TelephoneEventsGiveOneKeyDownAndUpPerKeyWithItsLength) {
  Call(2);
  uint16_t sequence = 1;
  std::vector<RtpPacket> packets = KeyPackets(sequence, 8000, 1, 100);
  for (const RtpPacket& p : KeyPackets(sequence, 16000, 3, 160)) packets.push_back(p);
  // The same key again, its end packets lost: still a key of its own.
  packets.push_back(Event(sequence++, 24000, 3, false, 160, true));
  packets.push_back(Event(sequence++, 24000, 3, false, 320));
  for (const RtpPacket& p : KeyPackets(sequence, 32000, 11, 80)) packets.push_back(p);
  for (const RtpPacket& p : packets) caller_->SendRtp(p);
  ASSERT_TRUE(WaitForEvent("up", chan_, 4));
  Settle(100);
  const auto keys = KeyEvents(events_);
  EXPECT_EQ(Keys(keys), "133#");
  const auto lengths = Lengths(keys);
  ASSERT_EQ(lengths.size(), 4u);
  EXPECT_EQ(lengths[0], 100);
  EXPECT_EQ(lengths[1], 160);
  EXPECT_EQ(lengths[3], 80);
  for (size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_NE(keys[i].kind, keys[i + 1].kind) << "down and up alternate";
}

TEST_F(DtmfTest, SipInfoKeysOfBothBodiesGoDownNowAndUpAfterTheirDuration) {
  Call(1);
  caller_->Info("application/dtmf-relay", "Signal=5\r\nDuration=160\r\n");
  EXPECT_TRUE(caller_->WaitResponse("INFO", 200));
  caller_->Info("application/dtmf", "#");
  EXPECT_TRUE(caller_->WaitResponse("INFO", 200));
  caller_->Info("text/plain", "Signal=7");
  EXPECT_TRUE(caller_->WaitResponse("INFO", 415));
  ASSERT_TRUE(WaitForEvent("up", chan_, 2));
  Settle(50);
  const auto keys = KeyEvents(events_);
  EXPECT_EQ(Keys(keys), "5#");
  EXPECT_EQ(Lengths(keys), (std::vector<int64_t>{160, 100}));
}

// Audio packets carrying a key's tones, 20 ms each.
void SendTones(TestCaller& caller, uint16_t& sequence, uint32_t& timestamp, char key, int tone_ms, int pause_ms) {
  static const std::string keys = "123A456B789C*0#D";
  const int rows[] = {697, 770, 852, 941};
  const int columns[] = {1209, 1336, 1477, 1633};
  const size_t at = keys.find(key);
  std::string audio;
  for (int n = 0; n < (tone_ms + pause_ms) * 8; ++n) {
    const double t = n / 8000.0;
    const double v =
        n < tone_ms * 8 ? 6000 * std::sin(2 * M_PI * rows[at / 4] * t) + 6000 * std::sin(2 * M_PI * columns[at % 4] * t)
                        : 0;
    audio += static_cast<char>(LinearToMuLaw(static_cast<int16_t>(v)));
  }
  for (size_t i = 0; i + 160 <= audio.size(); i += 160) {
    RtpPacket packet;
    packet.sequence = sequence++;
    packet.timestamp = timestamp;
    packet.ssrc = 5;
    packet.payload = audio.substr(i, 160);
    timestamp += 160;
    caller.SendRtp(packet);
  }
}

TEST_F(DtmfTest, TonesInTheAudioGiveKeysWhoseTicksFollowTheAudio) {
  Call(0);
  uint16_t sequence = 1;
  uint32_t timestamp = 1000;
  // Sent at once, not in real time: the ticks still follow the timestamps.
  SendTones(*caller_, sequence, timestamp, '4', 60, 100);
  SendTones(*caller_, sequence, timestamp, '7', 100, 100);
  SendTones(*caller_, sequence, timestamp, '0', 200, 200);
  ASSERT_TRUE(WaitForEvent("up", chan_, 3));
  const auto keys = KeyEvents(events_);
  EXPECT_EQ(Keys(keys), "470");
  const auto lengths = Lengths(keys);
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_NEAR(static_cast<double>(lengths[0]), 60, 20);
  EXPECT_NEAR(static_cast<double>(lengths[1]), 100, 20);
  EXPECT_NEAR(static_cast<double>(lengths[2]), 200, 20);
  // The keys start where their tones start in the audio: 160 and 360 ms after the first.
  EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(keys[2].c - keys[0].c)), 160, 20);
  EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(keys[4].c - keys[0].c)), 360, 20);
}

// What the caller got of our keys, read back by its own decoders.
std::string KeysHeard(const TestCaller& caller) {
  std::vector<KeyTransition> keys;
  TelephoneEventReceiver events;
  InbandDtmfDetector tones;
  uint32_t ticks = 0;
  for (const RtpPacket& p : caller.ReceivedRtp()) {
    if (p.payload_type == 101) {
      events.OnPacket(p.timestamp, reinterpret_cast<const uint8_t*>(p.payload.data()), p.payload.size(), ticks, keys);
    } else {
      std::vector<int16_t> linear;
      for (char c : p.payload) linear.push_back(MuLawToLinear(static_cast<uint8_t>(c)));
      tones.Feed(linear.data(), linear.size(), ticks += 20, keys);
    }
  }
  std::string heard;
  for (const KeyTransition& key : keys)
    if (key.down) heard += key.key;
  return heard;
}

TEST_F(DtmfTest, SendDtmfReachesTheCallerByEachMethod) {
  struct Case {
    const char* name;
    int method;
    std::string sdp_formats;  // what the caller offers
  };
  for (const Case& c : {Case{"RTP events", 2, "0 101"}, Case{"tones", 0, "0 101"},
                        Case{"RTP events without telephone-event: tones", 2, "0"}, Case{"SIP INFO", 1, "0 101"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start(1, {{"gtsrv.sip.dtmf.method", std::to_string(c.method)}}));
    TestCaller& caller = NewCaller();
    const int chan = Connect(caller, TestCaller::Offer(caller.rtp_port(), c.sdp_formats));
    ASSERT_GE(chan, 0);
    control_->SendDtmf(chan, "1x2#");
    ASSERT_TRUE(WaitForEvent("done", chan, 1, 5000));
    const auto done = events_.Of("done", chan).front();
    EXPECT_EQ(done.a, kDtmfDoneSent);
    EXPECT_EQ(done.texts[0], "1x2#");
    if (c.method == 1) {
      std::string bodies;
      for (int i = 0; i < 3; ++i) {
        const auto info = caller.WaitRequest("INFO");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Header("Content-Type"), "application/dtmf-relay");
        bodies += info->body;
      }
      EXPECT_EQ(bodies, "Signal=1\r\nDuration=100\r\nSignal=2\r\nDuration=100\r\nSignal=#\r\nDuration=100\r\n");
    } else {
      Settle(200);
      EXPECT_EQ(KeysHeard(caller), "12#");
    }
    control_->StopServer();
    events_.Clear();
  }
}

TEST_F(DtmfTest, KeysCannotBeSentWithoutACallAndACallThatEndsCutsThemShort) {
  Call(2);
  control_->SendDtmf(chan_, "123456789");
  control_->HangUp(chan_);
  ASSERT_TRUE(WaitForEvent("done", chan_));
  EXPECT_EQ(events_.Of("done").front().a, kDtmfDoneCutShort);
  control_->SendDtmf(chan_, "5");
  ASSERT_TRUE(WaitForEvent("done", chan_, 2));
  EXPECT_EQ(events_.Of("done").back().a, kDtmfDoneCutShort);
  EXPECT_EQ(events_.Of("error").back().a, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
}

TEST_F(DtmfTest, TonesOfACallCutShortDoNotSpillIntoTheNextCall) {
  Call(0);
  control_->SendDtmf(chan_, "123456789");
  ASSERT_TRUE(WaitFor([&] { return !KeysHeard(*caller_).empty(); }));
  control_->HangUp(chan_);
  ASSERT_TRUE(WaitForEvent("idle", chan_));
  TestCaller& next = NewCaller();
  ASSERT_EQ(Connect(next), chan_);
  Settle(400);
  EXPECT_GT(next.ReceivedRtpCount(), 10u);
  EXPECT_EQ(KeysHeard(next), "");
}

TEST_F(DtmfTest, OurOwnTonesComingBackAreNoKeys) {
  Call(0);
  control_->SendDtmf(chan_, "5");
  // The caller sends back everything it hears, as an echoing line would.
  uint16_t sequence = 1;
  uint32_t timestamp = 0;
  size_t echoed = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    const auto heard = caller_->ReceivedRtp();
    for (; echoed < heard.size(); ++echoed) {
      RtpPacket packet = heard[echoed];
      packet.sequence = sequence++;
      packet.timestamp = timestamp += 160;
      packet.ssrc = 9;
      caller_->SendRtp(packet);
    }
    control_->DeliverEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(events_.Count("done"), 1u);
  EXPECT_EQ(KeysHeard(*caller_), "5");
  EXPECT_EQ(events_.Count("down"), 0u);
}

}  // namespace
}  // namespace dk6::sip::testing
