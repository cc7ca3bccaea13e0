// Calls end to end: a test caller on loopback against a running control.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/platform/sip/control_fixture.h"

namespace dk6::sip::testing {
namespace {

using CallTest = ControlTest;

std::vector<std::string> Kinds(const std::vector<Event>& events, int chan) {
  std::vector<std::string> kinds;
  for (const Event& event : events)
    if (event.chan == chan && event.kind != "in" && event.kind != "noaudio") kinds.push_back(event.kind);
  return kinds;
}

TEST_F(CallTest, AnsweredCallCarriesCallerDataAndEndsOnceWhenTheCallerHangsUp) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  const int chan = Connect(caller);
  ASSERT_GE(chan, 0);
  const Event offered = events_.Of("offered").front();
  const std::string caller_host = "127.0.0.1:" + std::to_string(caller.sip_port());
  EXPECT_EQ(offered.texts[0], "1001@" + caller_host);
  EXPECT_EQ(offered.texts[1], "dictate@127.0.0.1:" + std::to_string(sip_port_));
  EXPECT_EQ(offered.texts[2], "dictate@127.0.0.1:" + std::to_string(sip_port_));
  EXPECT_EQ(offered.texts[3], caller_host);
  EXPECT_EQ(offered.texts[4], "127.0.0.1");
  EXPECT_EQ(offered.a, caller.sip_port());

  caller.Bye();
  ASSERT_TRUE(caller.WaitResponse("BYE", 200));
  ASSERT_TRUE(WaitForEvent("idle", chan));
  Settle(100);
  EXPECT_EQ(Kinds(events_.Events(), chan), (std::vector<std::string>{"offered", "connected", "idle"}));
}

TEST_F(CallTest, HangUpSendsByeAndGivesOneIdleThenHangUpAgainIsAnError) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  const int chan = Connect(caller);
  ASSERT_GE(chan, 0);
  control_->HangUp(chan);
  EXPECT_TRUE(caller.WaitRequest("BYE"));
  ASSERT_TRUE(WaitForEvent("idle", chan));
  control_->HangUp(chan);
  ASSERT_TRUE(WaitForEvent("error", chan));
  Settle(100);
  EXPECT_EQ(events_.Count("idle", chan), 1u);
  EXPECT_EQ(events_.Of("error", chan).front().a, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
}

TEST_F(CallTest, MembersOnAnIdleChannelGiveErrorsButNoCallEvents) {
  ASSERT_TRUE(Start());
  control_->HangUp(1);
  control_->Answer(2);
  control_->HangUp(99);
  Settle(100);
  const auto errors = events_.Of("error");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].a, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
  EXPECT_EQ(errors[1].a, GT_ERR_CHANNEL_NOT_IN_OFFERED);
  EXPECT_EQ(errors[2].a, GT_ERR_CHANNEL_INVALID);
  EXPECT_EQ(events_.Count("idle"), 0u);
}

TEST_F(CallTest, CancelWhileRingingEndsTheOfferedCall) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  caller.InviteWithDefaultOffer();
  ASSERT_TRUE(WaitForEvent("offered"));
  const int chan = events_.Of("offered").front().chan;
  caller.Cancel();
  EXPECT_EQ(caller.WaitFinal(), 487);
  ASSERT_TRUE(WaitForEvent("idle", chan));
  // The channel is free again: Answer now is an error, not a second call.
  control_->Answer(chan);
  ASSERT_TRUE(WaitForEvent("error", chan));
  EXPECT_EQ(events_.Count("idle", chan), 1u);
}

TEST_F(CallTest, ACallTheServerRefusesIsRejectedNotLeftRinging) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  caller.InviteWithDefaultOffer();
  ASSERT_TRUE(WaitForEvent("offered"));
  const int chan = events_.Of("offered").front().chan;
  control_->HangUp(chan);
  EXPECT_EQ(caller.WaitFinal(), 486);
  ASSERT_TRUE(WaitForEvent("idle", chan));
  Settle(100);
  EXPECT_EQ(Kinds(events_.Events(), chan), (std::vector<std::string>{"offered", "idle"}));
}

TEST_F(CallTest, AnswerOnAnAnsweredChannelIsANoOp) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  caller.InviteWithDefaultOffer();
  ASSERT_TRUE(WaitForEvent("offered"));
  const int chan = events_.Of("offered").front().chan;
  control_->Answer(chan);
  control_->Answer(chan);
  ASSERT_EQ(caller.WaitFinal(), 200);
  caller.Ack();
  ASSERT_TRUE(WaitForEvent("connected", chan));
  control_->Answer(chan);
  control_->CompleteConnection(chan);
  Settle(100);
  EXPECT_EQ(events_.Count("error"), 0u);
  EXPECT_EQ(events_.Count("connected"), 1u);
}

TEST_F(CallTest, BusyAndPortlessServerRejectsWithoutOfferingTheCall) {
  struct Case {
    const char* name;
    int channels;
    int rtp_ports;  // 0: as many as the channels need
    int expected;
  };
  for (const Case& c : {Case{"no free channel", 1, 0, 486}, Case{"RTP range used up", 2, 2, 503}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start(c.channels));
    if (c.rtp_ports) {
      control_->StopServer();
      control_->SetConfigValue("gtsrv.sip.rtpendrange", std::to_string(rtp_start_ + c.rtp_ports - 1));
      ASSERT_TRUE(control_->StartServer());
    }
    TestCaller& first = NewCaller();
    ASSERT_GE(Connect(first), 0);
    TestCaller& second = NewCaller();
    second.InviteWithDefaultOffer();
    EXPECT_EQ(second.WaitFinal(), c.expected);
    EXPECT_EQ(events_.Count("offered"), 1u);
    control_->StopServer();
    events_.Clear();
  }
}

TEST_F(CallTest, CallsGoRoundRobinAndNeverToADisabledChannel) {
  ASSERT_TRUE(Start(3));
  control_->SetChannelEnabled(1, false);
  std::vector<int> channels;
  for (int call = 0; call < 3; ++call) {
    TestCaller& caller = NewCaller();
    const int chan = Connect(caller);
    ASSERT_GE(chan, 0);
    channels.push_back(chan);
    caller.Bye();
    ASSERT_TRUE(caller.WaitResponse("BYE", 200));
    ASSERT_TRUE(WaitForEvent("idle", chan, events_.Count("idle", chan) + 1));
  }
  EXPECT_EQ(channels, (std::vector<int>{0, 2, 0}));
}

TEST_F(CallTest, StartServerFailsWhileTheSipPortIsTakenOrBeforeInitialize) {
  UdpSocket taken;
  control_ = MakeSipControl();
  control_->SetEvents(&events_);
  EXPECT_FALSE(control_->StartServer());
  control_->Initialize();
  control_->SetConfigValue("gtsrv.sip.ip.address", "127.0.0.1");
  control_->SetConfigValue("gtsrv.sip.ip.port", std::to_string(taken.port()));
  control_->SetConfigValue("gtsrv.log.level", "1");
  control_->SetConfigValue("gtsrv.log.filename", temp_ / "GTSIP.log");
  EXPECT_FALSE(control_->StartServer());
  EXPECT_NE(dk6::testing::ReadText(temp_ / "GTSIP.log").find("StartServer failed"), std::string::npos);
  taken.Shut();
  EXPECT_TRUE(control_->StartServer());
}

TEST_F(CallTest, MalformedRequestsChangeNothing) {
  ASSERT_TRUE(Start(2));
  TestCaller junk(sip_port_);
  const std::string port = std::to_string(sip_port_);
  const std::string head = "INVITE sip:x@127.0.0.1:" + port +
                           " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(junk.sip_port()) +
                           ";branch=z9hG4bKjunk\r\nFrom: <sip:a@127.0.0.1>;tag=1\r\n"
                           "To: <sip:x@127.0.0.1>\r\nCall-ID: junk@x\r\nCSeq: 1 INVITE\r\nMax-Forwards: 70\r\n";
  for (const std::string& text : std::vector<std::string>{
           "", std::string(1, '\0'), "hello", "INVITE", std::string(4000, 'A'),
           head,                                     // no end of headers
           head + "Content-Length: 500\r\n\r\nv=0",  // body shorter than said
           head + "Content-Type: application/sdp\r\nContent-Length: 9\r\n\r\nnot sdp!!",
           head + "Content-Type: application/sdp\r\nContent-Length: 16\r\n\r\nv=0\r\nm=audio x\r\n",
           head + "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nhi",
           "BYE sip:x@127.0.0.1 SIP/2.0\r\nCall-ID: none\r\n\r\n", "SIP/2.0 200 OK\r\nCSeq: 1 INVITE\r\n\r\n"})
    junk.SendRaw(text);
  Settle(300);
  EXPECT_EQ(events_.Count("offered"), 0u);
  EXPECT_EQ(events_.Count("idle"), 0u);
  TestCaller& caller = NewCaller();
  EXPECT_GE(Connect(caller), 0);
}

TEST_F(CallTest, OfferWithoutACodecWeCarryIsRefused) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  caller.Invite(
      TestCaller::Offer(caller.rtp_port(), "18 101", "a=rtpmap:18 G729/8000\r\na=rtpmap:101 telephone-event/8000\r\n"));
  EXPECT_EQ(caller.WaitFinal(), 488);
  Settle(100);
  EXPECT_EQ(events_.Count("offered"), 0u);
}

TEST_F(CallTest, LateOfferIsAnsweredInTheAck) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  caller.Invite("");
  ASSERT_TRUE(WaitForEvent("offered"));
  const int chan = events_.Of("offered").front().chan;
  control_->Answer(chan);
  ASSERT_EQ(caller.WaitFinal(), 200);
  EXPECT_NE(caller.final_response()->body.find("telephone-event"), std::string::npos);
  caller.Ack(TestCaller::Offer(caller.rtp_port(), "8", "a=rtpmap:8 PCMA/8000\r\n"));
  ASSERT_TRUE(WaitForEvent("connected", chan));
  // Audio now flows to the caller in the codec of its answer.
  ASSERT_TRUE(WaitFor([&] { return caller.ReceivedRtpCount() >= 3; }));
  EXPECT_EQ(caller.ReceivedRtp().front().payload_type, 8);
}

TEST_F(CallTest, StopServerHangsUpAndTheServerStartsAgain) {
  ASSERT_TRUE(Start());
  TestCaller& caller = NewCaller();
  const int chan = Connect(caller);
  ASSERT_GE(chan, 0);
  EXPECT_TRUE(control_->StopServer());
  EXPECT_TRUE(caller.WaitRequest("BYE"));
  control_->DeliverEvents();
  EXPECT_EQ(events_.Count("idle", chan), 1u);
  ASSERT_TRUE(control_->StartServer());
  TestCaller& again = NewCaller();
  EXPECT_GE(Connect(again), 0);
}

}  // namespace
}  // namespace dk6::sip::testing
