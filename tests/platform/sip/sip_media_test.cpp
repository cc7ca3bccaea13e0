// Audio end to end: recordings, plays, stops, bad packets, the packet events.
#include <spandsp.h>

#include <algorithm>
#include <thread>

#include "tests/platform/sip/control_fixture.h"

namespace dk6::sip::testing {
namespace {

// Audio bytes that are neither mu-law silence nor 0x00, varying per sample.
std::string Speech(size_t length, int seed = 0) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(0x10 + (i * 7 + static_cast<size_t>(seed)) % 0x60);
  return bytes;
}

RtpPacket Audio(uint16_t sequence, uint32_t timestamp, std::string payload, int pt = 0, uint32_t ssrc = 0x1234) {
  RtpPacket packet;
  packet.payload_type = pt;
  packet.sequence = sequence;
  packet.timestamp = timestamp;
  packet.ssrc = ssrc;
  packet.payload = std::move(payload);
  return packet;
}

// Every byte the caller heard in PCMU packets, in the order they came.
std::string Heard(const TestCaller& caller) {
  auto packets = caller.ReceivedRtp();
  std::erase_if(packets, [](const RtpPacket& p) { return p.payload_type != 0; });
  std::string heard;
  for (const RtpPacket& packet : packets) heard += packet.payload;
  return heard;
}

class MediaCallTest : public ControlTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start(2));
    caller_ = &NewCaller();
    chan_ = Connect(*caller_);
    ASSERT_GE(chan_, 0);
  }
  // Sends the packets and waits until the control has taken them in: a
  // telephone-event that is no key follows them, and its packet event shows
  // it (and so every packet before it) has been handled.
  void SendAll(const std::vector<RtpPacket>& packets) {
    for (const RtpPacket& packet : packets) caller_->SendRtp(packet);
    const uint16_t mark = ++mark_;
    caller_->SendRtp(Audio(mark, 0, std::string("\xC8\x00\x00\xA0", 4), 101));
    ASSERT_TRUE(WaitFor([&] {
      for (const Event& e : events_.Of("in", chan_))
        if (e.b == mark) return true;
      return false;
    }));
  }
  Event AudioEnd(int res_type) {
    EXPECT_TRUE(WaitFor([&] {
      for (const Event& e : events_.Of("audio", chan_))
        if (e.a == res_type) return true;
      return false;
    }));
    for (const Event& e : events_.Of("audio", chan_))
      if (e.a == res_type) return e;
    return {};
  }

  TestCaller* caller_ = nullptr;
  int chan_ = -1;
  uint16_t mark_ = 50000;
};

TEST_F(MediaCallTest, RecordingFollowsTheTimestampThroughLossReorderingAndRepeats) {
  const std::string file = temp_ / "rec.ul";
  control_->RecordFile(chan_, file, 0);
  const std::string a = Speech(160, 1), b = Speech(160, 2), c = Speech(160, 3), d = Speech(160, 4), e = Speech(80, 5);
  SendAll({Audio(10, 1000, a), Audio(12, 1320, c),  // 11 is late: its place stays for it
           Audio(11, 1160, b),                      // ...and it arrives
           Audio(11, 1160, b),                      // a repeat changes nothing
           Audio(15, 1800, d),                      // 13 and 14 are lost: 320 samples of silence
           Audio(16, 1960, e)});
  control_->StopAudio(chan_);
  const Event end = AudioEnd(kResRecord);
  const std::string expected = a + b + c + std::string(320, '\xFF') + d + e;
  EXPECT_EQ(end.b, kAudioIdle);
  EXPECT_EQ(end.c, static_cast<int64_t>(expected.size()));
  EXPECT_EQ(dk6::testing::ReadText(file), expected);
}

TEST_F(MediaCallTest, RecordingCarriesOnWithoutFillingWhenTheStreamJumpsOrChanges) {
  const std::string file = temp_ / "rec.ul";
  control_->RecordFile(chan_, file, 0);
  const std::string a = Speech(160, 1), b = Speech(160, 2), c = Speech(160, 3), d = Speech(160, 4);
  SendAll({Audio(1, 5000, a), Audio(2, 5000 + 160 + 48000, b),  // six seconds without RTP: nothing written for them
           Audio(3, 90, c),                                     // the sender restarted its clock
           Audio(4, 777, d, 0, 0x9999)});                       // a new stream
  control_->StopAudio(chan_);
  EXPECT_EQ(AudioEnd(kResRecord).c, 640);
  EXPECT_EQ(dk6::testing::ReadText(file), a + b + c + d);
}

TEST_F(MediaCallTest, RecordingAtAnOffsetOverwritesInPlaceAndNeverTruncatesOrFillsWithZero) {
  struct Case {
    const char* name;
    int32_t offset;
    size_t expected_start;
  };
  const std::string old_content = Speech(1000, 9);
  const std::string audio = Speech(320, 3);
  for (const Case& c : {Case{"middle", 200, 200}, Case{"end", 1000, 1000}, Case{"beyond the end", 5000, 1000},
                        Case{"negative", -1, 1000}}) {
    SCOPED_TRACE(c.name);
    const std::string file = temp_.Write("rec.ul", old_content);
    events_.Clear();
    control_->RecordFile(chan_, file, c.offset);
    SendAll({Audio(1, 100, audio.substr(0, 160)), Audio(2, 260, audio.substr(160))});
    control_->StopAudio(chan_);
    EXPECT_EQ(AudioEnd(kResRecord).c, 320);
    std::string expected = old_content;
    expected.replace(c.expected_start, std::min<size_t>(320, expected.size() - c.expected_start), audio);
    EXPECT_EQ(dk6::testing::ReadText(file), expected);
  }
}

TEST_F(MediaCallTest, PlayReachesTheCallerIntactFromTheOffsetWithThePaddedLastFrame) {
  const std::string prompt = Speech(1000, 7);
  const std::string file = temp_.Write("prompt.ul", prompt);
  control_->PlayFile(chan_, file, 190);
  const Event end = AudioEnd(kResPlay);
  EXPECT_EQ(end.c, 810);
  Settle(60);
  const std::string heard = Heard(*caller_);
  const size_t at = heard.find(prompt.substr(190));
  ASSERT_NE(at, std::string::npos);
  // 810 bytes make five frames and a tenth: the rest of the sixth is silence.
  EXPECT_EQ(heard.substr(at + 810, 150), std::string(150, '\xFF'));
  EXPECT_EQ(at % 160, 0u);
  const auto packets = caller_->ReceivedRtp();
  for (size_t i = 1; i < packets.size(); ++i) {
    EXPECT_EQ(static_cast<uint16_t>(packets[i].sequence - packets[i - 1].sequence), 1);
    EXPECT_EQ(packets[i].timestamp - packets[i - 1].timestamp, 160u);
  }
  EXPECT_TRUE(packets.front().marker);
}

TEST_F(MediaCallTest, StopAudioEndsThePlayAtOnceAndReportsTheBytesSent) {
  const std::string prompt = Speech(80000, 2);  // ten seconds
  const std::string file = temp_.Write("long.ul", prompt);
  control_->StopAudio(chan_);  // nothing runs: no event
  control_->PlayFile(chan_, file, 0);
  ASSERT_TRUE(WaitFor([&] { return Heard(*caller_).find(prompt.substr(0, 480)) != std::string::npos; }));
  control_->StopAudio(chan_);
  const size_t packets_at_stop = caller_->ReceivedRtpCount();
  const Event end = AudioEnd(kResPlay);
  Settle(100);
  EXPECT_EQ(events_.Count("audio"), 1u);
  ASSERT_GT(end.c, 0);
  EXPECT_EQ(end.c % 160, 0);
  const std::string heard = Heard(*caller_);
  const size_t at = heard.find(prompt.substr(0, 160));
  EXPECT_EQ(heard.substr(at, static_cast<size_t>(end.c)), prompt.substr(0, static_cast<size_t>(end.c)));
  EXPECT_EQ(heard.substr(at + static_cast<size_t>(end.c), 160), std::string(160, '\xFF'));
  EXPECT_GT(caller_->ReceivedRtpCount(), packets_at_stop);  // silence goes on
}

TEST_F(MediaCallTest, PlayAndRecordRunTogetherAndStopAudioEndsEachOnce) {
  const std::string file = temp_.Write("tone.ul", Speech(80000));
  control_->RecordFile(chan_, temp_ / "rec.ul", 0);
  control_->PlayFile(chan_, file, 0);
  SendAll({Audio(1, 100, Speech(160))});
  control_->StopAudio(chan_);
  ASSERT_TRUE(WaitForEvent("audio", chan_, 2));
  Settle(100);
  const auto ends = events_.Of("audio", chan_);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NE(ends[0].a, ends[1].a);
  EXPECT_EQ(dk6::testing::ReadText(temp_ / "rec.ul"), Speech(160));
}

TEST_F(MediaCallTest, AudioThatCannotStartStillEndsWithAnIdleEvent) {
  struct Case {
    const char* name;
    std::function<void()> start;
    int error;  // 0: none
    int res_type;
  };
  temp_.Write("short.ul", Speech(100));
  const std::vector<Case> cases = {
      {"missing play file", [&] { control_->PlayFile(chan_, temp_ / "none.ul", 0); }, GT_ERR_INVALID_FILE_NAME,
       kResPlay},
      {"play offset at the end", [&] { control_->PlayFile(chan_, temp_ / "short.ul", 100); }, 0, kResPlay},
      {"play of a folder", [&] { control_->PlayFile(chan_, temp_.path(), 0); }, GT_ERR_PLAY_AUDIO_FAILED, kResPlay},
      {"record into a missing folder", [&] { control_->RecordFile(chan_, temp_ / "no/rec.ul", 0); },
       GT_ERR_INVALID_FILE_NAME, kResRecord},
      {"play on an idle channel", [&] { control_->PlayFile(1 - chan_, temp_ / "short.ul", 0); },
       GT_ERR_CHANNEL_NOT_IN_CONNECTED, kResPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.Clear();
    c.start();
    ASSERT_TRUE(WaitForEvent("audio"));
    Settle(50);
    const Event end = events_.Of("audio").front();
    EXPECT_EQ(end.a, c.res_type);
    EXPECT_EQ(end.b, kAudioIdle);
    EXPECT_EQ(end.c, 0);
    const auto errors = events_.Of("error");
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].a, c.error);
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST_F(MediaCallTest, CallerHangUpEndsTheCallBeforeTheAudioItCutShort) {
  const std::string record = temp_ / "rec.ul";
  control_->PlayFile(chan_, temp_.Write("long.ul", Speech(80000)), 0);
  control_->RecordFile(chan_, record, 0);
  SendAll({Audio(1, 100, Speech(160)), Audio(2, 260, Speech(160, 1))});
  int64_t size_at_record_end = -1;
  events_.on_event = [&](const Event& e) {
    if (e.kind == "audio" && e.a == kResRecord)
      size_at_record_end = static_cast<int64_t>(dk6::testing::ReadText(record).size());
  };
  caller_->Bye();
  ASSERT_TRUE(WaitForEvent("audio", chan_, 2));
  Settle(50);
  std::vector<std::string> order;
  for (const Event& e : events_.Events())
    if (e.chan == chan_ && (e.kind == "idle" || e.kind == "audio")) order.push_back(e.kind);
  EXPECT_EQ(order, (std::vector<std::string>{"idle", "audio", "audio"}));
  EXPECT_EQ(size_at_record_end, 320);  // the file was complete when its end was told
}

TEST_F(MediaCallTest, BadPacketsNeverReachTheRecording) {
  const std::string file = temp_ / "rec.ul";
  control_->RecordFile(chan_, file, 0);
  const std::string good = Speech(160, 4);
  std::string version_one = RtpBytes(Audio(2, 260, Speech(160, 1)));
  version_one[0] = 0x40;
  std::string bad_padding = RtpBytes(Audio(3, 420, Speech(160, 2)));
  bad_padding[0] = static_cast<char>(0xA0);
  bad_padding.back() = static_cast<char>(200);  // more padding than payload
  std::string csrc_beyond_end = RtpBytes(Audio(3, 420, ""));
  csrc_beyond_end[0] = static_cast<char>(0x8F);
  for (const std::string& raw :
       {std::string("\x80"), std::string(11, '\x80'), version_one, bad_padding, csrc_beyond_end,
        RtpBytes(Audio(4, 580, Speech(160, 3), 96)), RtpBytes(Audio(5, 740, Speech(2000, 3))),
        RtpBytes(Audio(6, 900, "", 101)), RtpBytes(Audio(7, 1060, "\x01", 101))})
    caller_->SendRtpRaw(raw);
  UdpSocket stranger;
  stranger.SendTo(caller_->server_rtp_port(), RtpBytes(Audio(8, 1220, Speech(160, 8))));
  SendAll({Audio(9, 100, good)});
  control_->StopAudio(chan_);
  EXPECT_EQ(AudioEnd(kResRecord).c, 160);
  EXPECT_EQ(dk6::testing::ReadText(file), good);
  EXPECT_EQ(events_.Count("idle"), 0u);
}

TEST_F(MediaCallTest, OutgoingPacketsPassThroughTheHookWhichMayChangeThem) {
  events_.SetOutgoingHook([](int, int fmt, uint8_t* buf, int len) {
    if (fmt == kRtpFormatMuLaw) std::fill(buf, buf + len, uint8_t{0x42});
  });
  const size_t before = caller_->ReceivedRtpCount();
  ASSERT_TRUE(WaitFor([&] { return caller_->ReceivedRtpCount() > before + 5; }));
  const auto packets = caller_->ReceivedRtp();
  EXPECT_EQ(packets.back().payload, std::string(160, '\x42'));
  EXPECT_GT(events_.outgoing_packets.load(), 0);
}

TEST_F(MediaCallTest, IncomingPacketsAreReportedOncePerDelivery) {
  std::vector<RtpPacket> packets;
  for (uint16_t i = 0; i < 20; ++i) packets.push_back(Audio(i, 160u * i, Speech(160, i)));
  for (const RtpPacket& packet : packets) caller_->SendRtp(packet);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  events_.Clear();
  control_->DeliverEvents();
  const auto in = events_.Of("in", chan_);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].a, kRtpFormatMuLaw);
  EXPECT_EQ(in[0].c, 160);
}

TEST_F(ControlTest, NoAudioIsReportedEveryPeriodWithoutRtpAndNotWhileRtpComes) {
  ASSERT_TRUE(Start(1, {{"gtsrv.sip.no.audio.duration", "400"}}));
  TestCaller& caller = NewCaller();
  const int chan = Connect(caller);
  ASSERT_GE(chan, 0);
  ASSERT_TRUE(WaitForEvent("noaudio", chan, 2));
  events_.Clear();
  for (uint16_t i = 0; i < 20; ++i) {  // a second of packets, 50 ms apart
    caller.SendRtp(Audio(i, 400u * i, Speech(160)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    control_->DeliverEvents();
  }
  EXPECT_EQ(events_.Count("noaudio"), 0u);
  EXPECT_TRUE(WaitForEvent("noaudio", chan));
}

TEST_F(ControlTest, OtherCodecsAreRecordedAsMuLaw) {
  ASSERT_TRUE(Start(1, {{"gtsrv.sip.prefered.codec", "8,0,3"}}));
  TestCaller& caller = NewCaller();
  const int chan =
      Connect(caller, TestCaller::Offer(caller.rtp_port(), "0 8", "a=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"));
  ASSERT_GE(chan, 0);
  EXPECT_NE(
      caller.final_response()->body.find("m=audio " + std::to_string(caller.server_rtp_port()) + " RTP/AVP 8\r\n"),
      std::string::npos);
  std::string alaw = Speech(160, 5);
  std::string expected;
  for (const char c : alaw) expected += static_cast<char>(alaw_to_ulaw(static_cast<uint8_t>(c)));
  std::atomic<int> linear_frames{0}, other_frames{0};
  events_.SetOutgoingHook([&](int, int fmt, uint8_t*, int len) {
    ++(fmt == kRtpFormatLinear16 && len == 320 ? linear_frames : other_frames);
  });
  control_->RecordFile(chan, temp_ / "rec.ul", 0);
  caller.SendRtp(Audio(1, 100, alaw, 8));
  ASSERT_TRUE(WaitForEvent("in", chan));
  control_->StopAudio(chan);
  ASSERT_TRUE(WaitForEvent("audio", chan));
  EXPECT_EQ(dk6::testing::ReadText(temp_ / "rec.ul"), expected);
  EXPECT_TRUE(WaitFor([&] { return linear_frames.load() > 0; }));
  EXPECT_EQ(other_frames.load(), 0);
  EXPECT_TRUE(WaitFor([&] { return caller.ReceivedRtpCount() > 2; }));
  EXPECT_EQ(caller.ReceivedRtp().back().payload_type, 8);
}

}  // namespace
}  // namespace dk6::sip::testing
