#include "platform/sip/fake/fake_sip_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dk6::sip {
namespace {

using testing::TempFolder;
using State = FakeSipControl::CallState;
using namespace std::chrono_literals;

// Writes every event as one line; a test may hook a reaction to any event
// to call members from inside the handler, as the SIP thread does.
class EventLog : public SipEvents {
 public:
  std::vector<std::string> lines;
  std::function<void(const std::string&)> on_event;

  void OnCallOffered(int chan, const std::string& caller, const std::string& callee, const std::string& dest_addr,
                     const std::string& via_addr, const std::string& ip_addr, int ip_port) override {
    Add("Offered " + std::to_string(chan) + " " + caller + " " + callee + " " + dest_addr + " " + via_addr + " " +
        ip_addr + ":" + std::to_string(ip_port));
  }
  void OnCallConnected(int chan) override { Add("Connected " + std::to_string(chan)); }
  void OnCallIdle(int chan) override { Add("Idle " + std::to_string(chan)); }
  void OnDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) override {
    Add("KeyDown " + std::to_string(chan) + " " + std::to_string(key) + " " + std::to_string(ticks));
  }
  void OnDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) override {
    Add("KeyUp " + std::to_string(chan) + " " + std::to_string(key) + " " + std::to_string(ticks));
  }
  void OnAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) override {
    Add("Audio " + std::to_string(chan) + " " + std::to_string(res_type) + " " + std::to_string(status) + " " +
        std::to_string(byte_offset));
  }
  void OnRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t timestamp, uint8_t* buf,
                   int len) override {
    Add("RTP " + std::to_string(chan) + " " + std::to_string(in_packet) + " " + std::to_string(audio_fmt) + " " +
        std::to_string(sequence) + " " + std::to_string(timestamp) + " " +
        std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(len)));
  }
  void OnRecvNoAudio(int chan, int reserved) override {
    Add("NoAudio " + std::to_string(chan) + " " + std::to_string(reserved));
  }
  void OnRecvError(int chan, int err_code) override {
    Add("Error " + std::to_string(chan) + " " + std::to_string(err_code));
  }
  void OnRecvRegStatus(int account, int status, int64_t reg_unix_time) override {
    Add("Reg " + std::to_string(account) + " " + std::to_string(status) + " " + std::to_string(reg_unix_time));
  }
  void OnDTMFDone(int chan, int done_reason, const std::string& digits) override {
    Add("DtmfDone " + std::to_string(chan) + " " + std::to_string(done_reason) + " " + digits);
  }
  void OnRecvTimer(int chan) override { Add("Timer " + std::to_string(chan)); }

  // The lines delivered since the last call.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }

 private:
  void Add(const std::string& line) {
    lines.push_back(line);
    if (on_event) on_event(line);
  }
};

class FakeSipControlTest : public ::testing::Test {
 protected:
  FakeSipControlTest() { sip.SetEvents(&log); }

  std::vector<std::string> Deliver() {
    sip.DeliverEvents();
    return log.Take();
  }

  // A call on the channel in the given state, its events already delivered.
  void CallIn(int chan, State state) {
    if (state == State::kIdle) return;
    ASSERT_TRUE(sip.OfferCall(chan));
    if (state != State::kOffered) sip.Answer(chan);
    if (state == State::kConnected) sip.ConnectCall(chan);
    Deliver();
  }

  std::string AudioFile(std::string_view name, std::string_view content) { return home.Write(name, content); }

  TempFolder home;
  EventLog log;
  FakeSipControl sip;
};

TEST_F(FakeSipControlTest, EventsOfEveryKindWaitForDeliverEventsAndKeepTheirOrder) {
  FakeCaller caller{"1001@10.0.0.5", "200@10.0.0.1", "dict@10.0.0.1", "10.0.0.5:5060", "10.0.0.5", 5060};
  sip.QueueCallOffered(4, caller);
  sip.QueueCallConnected(4);
  sip.QueueDTMFKeyDown(4, '5', 1000);
  sip.QueueDTMFKeyUp(4, '5', 1080);
  sip.QueueAudioStatusEx(4, kResPlay, kAudioPlay, 0);
  sip.QueueRTPPacket(4, 1, kRtpFormatMuLaw, 7, 160, "ab");
  sip.QueueRecvNoAudio(4);
  sip.QueueRecvError(4, GT_ERR_PLAY_AUDIO_FAILED);
  sip.QueueRecvRegStatus(2, 1, 1700000000);
  sip.QueueDTMFDone(4, 0, "12#");
  sip.QueueRecvTimer(4);
  sip.QueueCallIdle(4);
  EXPECT_TRUE(log.lines.empty()) << "events are delivered only inside DeliverEvents";
  EXPECT_EQ(sip.PendingEvents(), 12u);

  EXPECT_EQ(Deliver(), (std::vector<std::string>{
                           "Offered 4 1001@10.0.0.5 200@10.0.0.1 dict@10.0.0.1 10.0.0.5:5060 10.0.0.5:5060",
                           "Connected 4",
                           "KeyDown 4 53 1000",
                           "KeyUp 4 53 1080",
                           "Audio 4 2 1 0",
                           "RTP 4 1 1 7 160 ab",
                           "NoAudio 4 0",
                           "Error 4 100037",
                           "Reg 2 1 1700000000",
                           "DtmfDone 4 0 12#",
                           "Timer 4",
                           "Idle 4",
                       }));
  EXPECT_EQ(sip.PendingEvents(), 0u);
  EXPECT_TRUE(Deliver().empty());
}

TEST_F(FakeSipControlTest, HandlersMayCallMembersAndWhatTheyQueueWaitsForTheNextDelivery) {
  const std::string prompt = AudioFile("prompt.mlw", std::string(800, '\x55'));
  // The SIP thread answers twice when the channel has not yet asked for a
  // call, and stops a play when a key arrives.
  log.on_event = [&](const std::string& line) {
    if (line.starts_with("Offered 1")) {
      sip.Answer(1);
      sip.Answer(1);
    }
    if (line.starts_with("KeyDown 1")) sip.StopAudio(1);
  };
  ASSERT_TRUE(sip.OfferCall(1));
  EXPECT_EQ(Deliver().size(), 1u);
  EXPECT_EQ(sip.StateOf(1), State::kAnswered);
  sip.ConnectCall(1);
  Deliver();
  sip.PlayFile(1, prompt, 0);
  sip.SetPlayedBytes(1, 320);
  sip.PressKey(1, '#', 50, 100);

  EXPECT_EQ(Deliver(), (std::vector<std::string>{"KeyDown 1 35 50", "KeyUp 1 35 150"}))
      << "the stop's event was queued during the delivery";
  EXPECT_FALSE(sip.IsPlaying(1)) << "StopAudio is synchronous";
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Audio 1 2 0 320"}));
}

TEST_F(FakeSipControlTest, AHandlerThatAlwaysQueuesCannotKeepOneDeliveryRunning) {
  log.on_event = [&](const std::string&) { sip.QueueRecvTimer(0); };
  sip.QueueRecvTimer(0);
  EXPECT_EQ(Deliver().size(), 1u);
  EXPECT_EQ(Deliver().size(), 1u);
}

TEST_F(FakeSipControlTest, EveryMemberCallIsRecordedInOrderWithItsArguments) {
  sip.Initialize();
  sip.SetConfigValue("gtsrv.sip.ip.port", "5070");
  EXPECT_EQ(sip.GetConfigValue("gtsrv.sip.ip.port"), "5070");
  sip.StartServer();
  sip.PlayFile(3, "/home/Prompts/Hello.mlw", 160);
  sip.RecordFile(3, home / "r.mlw", 0);
  sip.SendDtmf(3, "12");
  sip.SetChannelEnabled(5, false);
  sip.StopAudio(3);

  const std::vector<MemberCall> expected{
      {"SetEvents", -1, {}},
      {"Initialize", -1, {}},
      {"SetConfigValue", -1, {"gtsrv.sip.ip.port", "5070"}},
      {"GetConfigValue", -1, {"gtsrv.sip.ip.port"}},
      {"StartServer", -1, {}},
      {"PlayFile", 3, {"/home/Prompts/Hello.mlw", "160"}},
      {"RecordFile", 3, {home / "r.mlw", "0"}},
      {"SendDtmf", 3, {"12"}},
      {"SetChannelEnabled", 5, {"0"}},
      {"StopAudio", 3, {}},
  };
  EXPECT_EQ(sip.Calls(), expected);
  EXPECT_EQ(sip.Calls("PlayFile"), (std::vector<MemberCall>{expected[5]}));
  EXPECT_EQ(sip.CallsOn(3).size(), 4u);
  sip.ClearCalls();
  EXPECT_TRUE(sip.Calls().empty());
}

TEST_F(FakeSipControlTest, ACallGoesFromOfferedThroughAnsweredToConnected) {
  FakeCaller caller;
  caller.caller = "2002@127.0.0.1";
  ASSERT_TRUE(sip.OfferCall(7, caller));
  EXPECT_EQ(sip.StateOf(7), State::kOffered);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{
                           "Offered 7 2002@127.0.0.1 dictate@127.0.0.1 dictate@127.0.0.1 127.0.0.1:5062 127.0.0.1:5062"}));
  EXPECT_THROW(sip.ConnectCall(7), std::logic_error) << "no ACK before an answer";
  sip.Answer(7);
  sip.ConnectCall(7);
  sip.CompleteConnection(7);
  EXPECT_EQ(sip.StateOf(7), State::kConnected);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Connected 7"}));
}

TEST_F(FakeSipControlTest, AnswerIsANoOpOnAnAnsweredCallAndAnErrorWithoutAnOfferedOne) {
  struct Case {
    State state;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {State::kIdle, {"Error 2 100013"}},
      {State::kOffered, {}},
      {State::kAnswered, {}},
      {State::kConnected, {}},
  };
  for (const auto& c : cases) {
    FakeSipControl fresh;
    EventLog events;
    fresh.SetEvents(&events);
    if (c.state != State::kIdle) {
      fresh.OfferCall(2);
      if (c.state != State::kOffered) fresh.Answer(2);
      if (c.state == State::kConnected) fresh.ConnectCall(2);
      fresh.DeliverEvents();
      events.Take();
    }
    fresh.Answer(2);
    fresh.DeliverEvents();
    EXPECT_EQ(events.Take(), c.events) << "state " << static_cast<int>(c.state);
    EXPECT_EQ(fresh.StateOf(2), c.state == State::kOffered ? State::kAnswered : c.state);
  }
}

TEST_F(FakeSipControlTest, HangUpEndsACallWithExactlyOneIdleAndAnIdleChannelWithAnErrorOnly) {
  struct Case {
    State state;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {State::kIdle, {"Error 0 100012"}},
      {State::kOffered, {"Idle 0"}},
      {State::kAnswered, {"Idle 0"}},
      {State::kConnected, {"Idle 0"}},
  };
  for (const auto& c : cases) {
    FakeSipControl fresh;
    EventLog events;
    fresh.SetEvents(&events);
    if (c.state != State::kIdle) {
      fresh.OfferCall(0);
      if (c.state != State::kOffered) fresh.Answer(0);
      if (c.state == State::kConnected) fresh.ConnectCall(0);
      fresh.DeliverEvents();
      events.Take();
    }
    fresh.HangUp(0);
    fresh.DeliverEvents();
    EXPECT_EQ(events.Take(), c.events) << "state " << static_cast<int>(c.state);
    EXPECT_EQ(fresh.StateOf(0), State::kIdle);
    fresh.HangUp(0);
    fresh.DeliverEvents();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"Error 0 100012"})) << "the second hang-up finds no call";
  }
}

TEST_F(FakeSipControlTest, StopAudioEndsEveryRunningOperationOnceWithTheBytesTheTestSet) {
  CallIn(0, State::kConnected);
  const std::string tone = AudioFile("tone.mlw", std::string(1600, '\x20'));
  const std::string dictation = home / "Current/R1.mlw";
  std::filesystem::create_directories(home / "Current");
  sip.RecordFile(0, dictation, 0);
  sip.PlayFile(0, tone, 0);
  sip.SetRecordedAudio(0, "spoken");
  sip.SetPlayedBytes(0, 480);

  sip.StopAudio(0);
  EXPECT_FALSE(sip.IsPlaying(0));
  EXPECT_FALSE(sip.IsRecording(0));
  sip.StopAudio(0);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Audio 0 2 0 480", "Audio 0 1 0 6"}))
      << "one idle event per operation, the play's first";
  EXPECT_EQ(TempFolder::Read(dictation), "spoken");
}

TEST_F(FakeSipControlTest, RecordingWritesAtItsOffsetWithoutTruncatingAndClosesBeforeItsEvent) {
  struct Case {
    int32_t offset;
    std::string after;
  };
  const Case cases[] = {
      {0, "xyCDEFGH"},
      {2, "ABxyEFGH"},
      {7, "ABCDEFGxy"},
      {8, "ABCDEFGHxy"},
      {100, "ABCDEFGHxy"},  // never past the end
      {-1, "ABCDEFGHxy"},   // appends
  };
  for (const auto& c : cases) {
    const std::string file = AudioFile("job.mlw", "ABCDEFGH");
    CallIn(1, State::kConnected);
    std::string seen_in_handler;
    log.on_event = [&](const std::string& line) {
      if (line.starts_with("Audio 1 1 0")) seen_in_handler = TempFolder::Read(file);
    };
    sip.RecordFile(1, file, c.offset);
    EXPECT_EQ(TempFolder::Read(file), "ABCDEFGH") << "opening never truncates";
    sip.SetRecordedAudio(1, "xy");
    sip.StopAudio(1);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"Audio 1 1 0 2"})) << "offset " << c.offset;
    EXPECT_EQ(seen_in_handler, c.after) << "offset " << c.offset;
    log.on_event = nullptr;
    sip.HangUp(1);
    Deliver();
  }
}

TEST_F(FakeSipControlTest, ARecordThatCannotOpenItsFileStillEndsWithAnIdleEvent) {
  CallIn(0, State::kConnected);
  sip.RecordFile(0, home / "no-such-folder/r.mlw", 0);
  EXPECT_FALSE(sip.IsRecording(0));
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Error 0 100003", "Audio 0 1 0 0"}));
  sip.RecordFile(0, home.path(), 0);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Error 0 100038", "Audio 0 1 0 0"})) << "a folder";
  const std::string fifo = home / "pipe.mlw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  sip.RecordFile(0, fifo, 0);  // refused at once, not waiting for a reader
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Error 0 100038", "Audio 0 1 0 0"})) << "a FIFO";
}

TEST_F(FakeSipControlTest, MediaAndKeysNeedAConnectedCall) {
  const std::string prompt = AudioFile("prompt.mlw", "abc");
  for (State state : {State::kIdle, State::kOffered, State::kAnswered}) {
    FakeSipControl fresh;
    EventLog events;
    fresh.SetEvents(&events);
    if (state != State::kIdle) fresh.OfferCall(5);
    if (state == State::kAnswered) fresh.Answer(5);
    fresh.DeliverEvents();
    events.Take();
    fresh.PlayFile(5, prompt, 0);
    fresh.RecordFile(5, home / "r.mlw", 0);
    fresh.SendDtmf(5, "1");
    fresh.DeliverEvents();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"Error 5 100012", "Audio 5 2 0 0", "Error 5 100012",
                                                       "Audio 5 1 0 0", "Error 5 100012", "DtmfDone 5 1 1"}))
        << "state " << static_cast<int>(state);
    EXPECT_FALSE(fresh.IsPlaying(5) || fresh.IsRecording(5));
  }
  EXPECT_FALSE(std::filesystem::exists(home / "r.mlw"));
}

TEST_F(FakeSipControlTest, APlayThatCannotRunEndsAtOnceAndAFinishedPlayReportsTheRestOfItsFile) {
  const std::string prompt = AudioFile("prompt.mlw", std::string(1000, '\x11'));
  const std::string fifo = home / "pipe.mlw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int32_t offset;
    bool runs;
    std::vector<std::string> events;  // at once, or after FinishPlay
  };
  const Case cases[] = {
      {home / "missing.mlw", 0, false, {"Error 0 100003", "Audio 0 2 0 0"}},
      {home.path(), 0, false, {"Error 0 100037", "Audio 0 2 0 0"}},  // a folder
      {fifo, 0, false, {"Error 0 100037", "Audio 0 2 0 0"}},         // refused at once, not waiting for a writer
      {prompt, 1000, false, {"Audio 0 2 0 0"}},
      {prompt, 5000, false, {"Audio 0 2 0 0"}},
      {prompt, 0, true, {"Audio 0 2 0 1000"}},
      {prompt, 600, true, {"Audio 0 2 0 400"}},
      {prompt, -1, true, {"Audio 0 2 0 1000"}},
  };
  CallIn(0, State::kConnected);
  for (const auto& c : cases) {
    sip.PlayFile(0, c.path, c.offset);
    EXPECT_EQ(sip.IsPlaying(0), c.runs) << c.path << " @" << c.offset;
    if (c.runs) {
      EXPECT_TRUE(Deliver().empty());
      sip.FinishPlay(0);
    }
    EXPECT_EQ(Deliver(), c.events) << c.path << " @" << c.offset;
  }
}

TEST_F(FakeSipControlTest, TheEndOfACallIsReportedBeforeTheEndsOfItsOperations) {
  const std::string prompt = AudioFile("prompt.mlw", std::string(1000, '\x11'));
  CallIn(3, State::kConnected);
  sip.RecordFile(3, home / "r.mlw", 0);
  sip.PlayFile(3, prompt, 0);
  sip.SetRecordedAudio(3, std::string(160, '\x7e'));
  sip.RemoteHangUp(3);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Idle 3", "Audio 3 2 0 0", "Audio 3 1 0 160"}));
  EXPECT_THROW(sip.RemoteHangUp(3), std::logic_error) << "the call has gone";

  // Our own hang-up too.
  CallIn(3, State::kConnected);
  sip.PlayFile(3, prompt, 0);
  sip.HangUp(3);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Idle 3", "Audio 3 2 0 0"}));
}

TEST_F(FakeSipControlTest, ANewStartDropsTheUndeliveredEndOfTheOperationItReplaces) {
  const std::string prompt = AudioFile("prompt.mlw", std::string(1000, '\x11'));
  CallIn(0, State::kConnected);
  sip.PlayFile(0, prompt, 0);
  sip.RecordFile(0, home / "r.mlw", 0);
  sip.StopAudio(0);
  sip.PlayFile(0, prompt, 0);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Audio 0 1 0 0"}))
      << "only the record's end is left; the old play's end would end the new play";
  EXPECT_TRUE(sip.IsPlaying(0));

  // A record replacing a running one keeps the audio of the one it replaced.
  const std::string file = home / "job.mlw";
  sip.RecordFile(0, file, 0);
  sip.SetRecordedAudio(0, "first");
  sip.RecordFile(0, file, 5);
  sip.SetRecordedAudio(0, "second");
  sip.StopAudio(0);
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Audio 0 2 0 0", "Audio 0 1 0 6"}));
  EXPECT_EQ(TempFolder::Read(file), "firstsecond");

  // An end a delivery has already taken up still arrives, as with the real
  // control: a handler cannot reach into the batch being handed out.
  sip.PlayFile(0, prompt, 0);
  sip.PressKey(0, '1', 0, 40);
  sip.StopAudio(0);
  log.on_event = [&](const std::string& line) {
    if (line.starts_with("KeyDown")) sip.PlayFile(0, prompt, 0);
  };
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"KeyDown 0 49 0", "KeyUp 0 49 40", "Audio 0 2 0 0"}));
  EXPECT_TRUE(sip.IsPlaying(0));
}

TEST_F(FakeSipControlTest, ChannelCountFollowsTheBoardSpanAndChannelKeys) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    int count;
  };
  const Case cases[] = {
      {{}, 100},
      {{{"gtsrv.sip.boardnum.per.server", "1"}, {"gtsrv.sip.spannum.per.board", "2"}, {"gtsrv.sip.channum.per.span", "4"}},
       8},
      {{{"gtsrv.sip.spannum.per.board", "1"}}, 4},
      {{{"gtsrv.sip.spannum.per.board", "0"}}, 100},
      {{{"gtsrv.sip.spannum.per.board", "x"}}, 100},
      {{{"gtsrv.sip.spannum.per.board", "-3"}}, 100},
      {{{"gtsrv.sip.boardnum.per.server", "2000000000"}, {"gtsrv.sip.spannum.per.board", "2000000000"}}, INT32_MAX},
  };
  for (const auto& c : cases) {
    FakeSipControl fresh;
    for (const auto& [name, value] : c.keys) fresh.SetConfigValue(name, value);
    EXPECT_EQ(fresh.ChannelCount(), c.count) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(FakeSipControlTest, AChannelOutsideTheCountIsAnErrorAndNothingElse) {
  sip.SetConfigValue("gtsrv.sip.spannum.per.board", "1");  // 4 channels
  const std::string prompt = AudioFile("prompt.mlw", "abc");
  for (int chan : {-1, 4, 100}) {
    sip.Answer(chan);
    sip.HangUp(chan);
    sip.StopAudio(chan);
    sip.PlayFile(chan, prompt, 0);
    sip.RecordFile(chan, home / "r.mlw", 0);
    sip.SendDtmf(chan, "1");
    sip.SetChannelEnabled(chan, false);
    const std::string error = "Error " + std::to_string(chan) + " 100001";
    EXPECT_EQ(Deliver(), std::vector<std::string>(7, error)) << "channel " << chan;
    EXPECT_THROW(sip.OfferCall(chan), std::logic_error);
  }
  EXPECT_FALSE(std::filesystem::exists(home / "r.mlw"));
}

TEST_F(FakeSipControlTest, ADisabledOrBusyChannelIsNotOfferedACall) {
  sip.SetChannelEnabled(9, false);
  EXPECT_FALSE(sip.IsEnabled(9));
  EXPECT_FALSE(sip.OfferCall(9));
  sip.SetChannelEnabled(9, true);
  EXPECT_TRUE(sip.OfferCall(9));
  EXPECT_FALSE(sip.OfferCall(9)) << "one call per channel";
  EXPECT_EQ(Deliver().size(), 1u);
}

TEST_F(FakeSipControlTest, SendDtmfOnAConnectedCallIsDoneWithTheTextAsGiven) {
  CallIn(2, State::kAnswered);
  sip.ConnectCall(2);
  sip.SendDtmf(2, "1x2*#D");
  EXPECT_EQ(Deliver(), (std::vector<std::string>{"Connected 2", "DtmfDone 2 0 1x2*#D"}));
}

TEST_F(FakeSipControlTest, StartServerFailsWhenScriptedTo) {
  EXPECT_TRUE(sip.StartServer());
  sip.FailStartServer(true);
  EXPECT_FALSE(sip.StartServer());
  EXPECT_EQ(sip.GetConfigValue("gtsrv.sip.unknown"), "");
}

TEST_F(FakeSipControlTest, AnOutgoingPacketGoesThroughTheHandlerAtOnceAndMayBeChanged) {
  struct Gain : EventLog {
    void OnRTPPacket(int, int in_packet, int, uint16_t, uint32_t, uint8_t* buf, int len) override {
      if (in_packet == 0)
        for (int i = 0; i < len; ++i) buf[i] = static_cast<uint8_t>(buf[i] + 1);
    }
  } gain;
  sip.SetEvents(&gain);
  EXPECT_EQ(sip.SendOutgoingPacket(0, "abc"), "bcd");
  EXPECT_EQ(sip.PendingEvents(), 0u);
}

TEST_F(FakeSipControlTest, ScriptingHelpersRefuseWhatTheFarEndCouldNotDo) {
  EXPECT_THROW(sip.FinishPlay(0), std::logic_error);
  EXPECT_THROW(sip.SetPlayedBytes(0, 1), std::logic_error);
  EXPECT_THROW(sip.SetRecordedAudio(0, "x"), std::logic_error);
  EXPECT_THROW(sip.RemoteHangUp(0), std::logic_error);
  EXPECT_THROW(sip.ConnectCall(0), std::logic_error);
}

TEST_F(FakeSipControlTest, ATestThreadCanWaitForMembersCalledOnAnotherThread) {
  std::thread sip_thread([&] {
    sip.DeliverEvents();
    sip.StopAudio(6);
    sip.StopAudio(6);
  });
  EXPECT_TRUE(sip.WaitForCalls("StopAudio", 6, 2, 10s));
  sip_thread.join();
  EXPECT_FALSE(sip.WaitForCalls("StopAudio", 6, 3, 0ms));
}

}  // namespace
}  // namespace dk6::sip
