// Calls from SIPp, a real SIP peer: audio and keys from generated pcap files,
// keys by INFO, both hang-up directions, and a prompt that SIPp echoes back.
#include <cmath>

#include "platform/sip/audio_codec.h"
#include "tests/platform/sip/control_fixture.h"
#include "tests/platform/sip/pcap_writer.h"
#include "tests/platform/sip/sipp_runner.h"

namespace dk6::sip::testing {
namespace {

std::string Speech(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(0x10 + (i * 13) % 0x60);
  return bytes;
}

// The tones of a key for `ms`, then `pause_ms` of silence, as mu-law.
std::string Tones(char key, int ms, int pause_ms) {
  static const std::string keys = "123A456B789C*0#D";
  const int rows[] = {697, 770, 852, 941};
  const int columns[] = {1209, 1336, 1477, 1633};
  const size_t at = keys.find(key);
  std::string audio;
  for (int n = 0; n < (ms + pause_ms) * 8; ++n) {
    const double t = n / 8000.0;
    const double v =
        n < ms * 8 ? 6000 * std::sin(2 * M_PI * rows[at / 4] * t) + 6000 * std::sin(2 * M_PI * columns[at % 4] * t) : 0;
    audio += static_cast<char>(LinearToMuLaw(static_cast<int16_t>(v)));
  }
  return audio;
}

class SippCallTest : public ControlTest {
 protected:
  void SetUp() override {
    if (!SippInstalled()) GTEST_SKIP() << "sipp (package sip-tester) is not installed";
  }
  // Answers every offered call; `on_connected` runs when one connects.
  void AnswerCalls(std::function<void(int chan)> on_connected) {
    events_.on_event = [this, on_connected](const Event& e) {
      if (e.kind == "offered") control_->Answer(e.chan);
      if (e.kind == "connected" && on_connected) on_connected(e.chan);
    };
  }
  // Runs one call of the scenario; SIPp's exit status.
  std::optional<int> RunCaller(const std::string& scenario, std::vector<std::string> extra = {}) {
    std::string text = dk6::testing::ReadText(ScenarioFolder() + "/" + scenario);
    for (size_t at; (at = text.find("MEDIA_DIR")) != std::string::npos;) text.replace(at, 9, temp_.path());
    temp_.Write(scenario, text);
    std::vector<std::string> args = {"127.0.0.1:" + std::to_string(sip_port_),
                                     "-sf",
                                     temp_ / scenario,
                                     "-s",
                                     "dictate",
                                     "-i",
                                     "127.0.0.1",
                                     "-p",
                                     std::to_string(FreeUdpPort()),
                                     "-mp",
                                     std::to_string(FreeUdpPortRange(4)),
                                     "-m",
                                     "1",
                                     "-nostdin",
                                     "-timeout",
                                     "20s",
                                     "-timeout_error"};
    args.insert(args.end(), extra.begin(), extra.end());
    SippProcess sipp(args, temp_.path(), temp_ / "sipp.log");
    EXPECT_TRUE(sipp.started());
    std::optional<int> status;
    WaitFor([&] { return (status = sipp.Wait(0)).has_value(); }, 20000);
    return status;
  }
  std::string SippLog() { return dk6::testing::ReadText(temp_ / "sipp.log"); }
  std::string KeysDown() {
    std::string keys;
    for (const Event& e : events_.Of("down")) keys += static_cast<char>(e.a);
    return keys;
  }
  std::vector<int64_t> KeyLengths() {
    std::vector<int64_t> lengths;
    const auto downs = events_.Of("down"), ups = events_.Of("up");
    for (size_t i = 0; i < std::min(downs.size(), ups.size()); ++i)
      lengths.push_back(static_cast<uint32_t>(ups[i].c - downs[i].c));
    return lengths;
  }
};

TEST_F(SippCallTest, AudioIsRecordedByteExactAndTelephoneEventsBetweenItAreKeys) {
  if (!RawSocketsAllowed()) GTEST_SKIP() << "SIPp plays pcap files through raw sockets, which need root";
  const std::string audio = Speech(16000);  // two seconds
  std::vector<TimedPacket> packets = AudioPackets(audio, 0x5EED, 0, 80000);
  const std::pair<int, int> keys[] = {{1, 300}, {2, 700}, {3, 1100}, {3, 1500}};
  for (const auto& [event, at_ms] : keys)
    for (const TimedPacket& p :
         KeyPackets(event, 100, 0x5EED, static_cast<uint64_t>(at_ms) * 1000, 80000 + 8u * static_cast<uint32_t>(at_ms)))
      packets.push_back(p);
  WritePcap(temp_ / "caller.pcap", Interleave(packets, 1000));
  ASSERT_TRUE(Start(2));
  const std::string record = temp_ / "rec.ul";
  AnswerCalls([&](int chan) { control_->RecordFile(chan, record, 0); });
  ASSERT_EQ(RunCaller("uac_pcap_call.xml", {"-d", "2500"}), 0) << SippLog();
  ASSERT_TRUE(WaitForEvent("audio"));
  EXPECT_EQ(dk6::testing::ReadText(record), audio);
  EXPECT_EQ(events_.Of("audio").front().c, 16000);
  EXPECT_EQ(KeysDown(), "1233");
  EXPECT_EQ(KeyLengths(), (std::vector<int64_t>{100, 100, 100, 100}));
  std::vector<std::string> order;
  for (const Event& e : events_.Events())
    if (e.kind == "connected" || e.kind == "idle" || e.kind == "audio") order.push_back(e.kind);
  EXPECT_EQ(order, (std::vector<std::string>{"connected", "idle", "audio"}));
}

TEST_F(SippCallTest, TonesInTheCallersAudioAreKeys) {
  if (!RawSocketsAllowed()) GTEST_SKIP() << "SIPp plays pcap files through raw sockets, which need root";
  const std::string audio =
      std::string(800, '\xFF') + Tones('4', 60, 140) + Tones('7', 100, 100) + Tones('0', 200, 200);
  WritePcap(temp_ / "caller.pcap", Interleave(AudioPackets(audio, 42, 0, 0), 1));
  ASSERT_TRUE(Start(1, {{"gtsrv.sip.dtmf.method", "0"}}));
  AnswerCalls(nullptr);
  ASSERT_EQ(RunCaller("uac_pcap_call.xml", {"-d", "1200"}), 0) << SippLog();
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(KeysDown(), "470");
  const auto lengths = KeyLengths();
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_NEAR(static_cast<double>(lengths[0]), 60, 20);
  EXPECT_NEAR(static_cast<double>(lengths[1]), 100, 20);
  EXPECT_NEAR(static_cast<double>(lengths[2]), 200, 20);
}

TEST_F(SippCallTest, InfoKeysArriveAndTheServerHangsUp) {
  ASSERT_TRUE(Start(2, {{"gtsrv.sip.dtmf.method", "1"}}));
  AnswerCalls(nullptr);
  events_.on_event = [this, answer = events_.on_event](const Event& e) {
    answer(e);
    if (e.kind == "down" && e.a == '#') control_->HangUp(e.chan);
  };
  ASSERT_EQ(RunCaller("uac_info_keys.xml"), 0) << SippLog();
  EXPECT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(KeysDown(), "5#");
  EXPECT_EQ(KeyLengths(), (std::vector<int64_t>{160, 100}));
  EXPECT_EQ(events_.Count("idle"), 1u);
  EXPECT_EQ(events_.Count("error"), 0u);
}

TEST_F(SippCallTest, APromptReachesTheCallerIntact) {
  // SIPp sends back what it hears; recording it shows what the caller got.
  std::string prompt;
  for (int i = 0; i < 8000; ++i) prompt += static_cast<char>(0x20 + (i * 7) % 0x50);
  const std::string file = temp_.Write("prompt.ul", prompt);
  const std::string record = temp_ / "heard.ul";
  ASSERT_TRUE(Start(1));
  AnswerCalls([&](int chan) {
    control_->RecordFile(chan, record, 0);
    control_->PlayFile(chan, file, 0);
  });
  ASSERT_EQ(RunCaller("uac_echo_call.xml", {"-d", "1600", "-rtp_echo"}), 0) << SippLog();
  ASSERT_TRUE(WaitForEvent("audio", -1, 2));
  const auto ends = events_.Of("audio");
  const auto play = std::find_if(ends.begin(), ends.end(), [](const Event& e) { return e.a == kResPlay; });
  ASSERT_NE(play, ends.end());
  EXPECT_EQ(play->c, 8000);
  const std::string heard = dk6::testing::ReadText(record);
  EXPECT_NE(heard.find(prompt), std::string::npos) << "heard " << heard.size() << " bytes";
}

}  // namespace
}  // namespace dk6::sip::testing
