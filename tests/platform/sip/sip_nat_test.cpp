// Behind NAT, end to end: public addresses learned from a STUN server (a
// fake one on loopback), a STUN server that keeps silent, and the
// use.nat.addr setting (requests and RTP to where the caller's packets come
// from).
#include <chrono>
#include <thread>

#include "platform/sip/sip_engine.h"
#include "tests/platform/sip/control_fixture.h"
#include "tests/platform/sip/stun_test_server.h"

namespace dk6::sip::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A documentation address: it is only ever advertised, never sent to.
constexpr char kOutsideIp[] = "203.0.113.7";
uint16_t Outside(uint16_t port) { return static_cast<uint16_t>(port ^ 0x4000); }
std::pair<std::string, uint16_t> BehindNat(uint16_t port) { return {kOutsideIp, Outside(port)}; }

// The rest of the SDP line that starts with `prefix`.
std::string SdpLine(const std::string& body, const std::string& prefix) {
  const size_t found = body.find("\n" + prefix);
  if (found == std::string::npos) return {};
  const size_t at = found + 1 + prefix.size();
  return body.substr(at, body.find("\r\n", at) - at);
}

uint16_t SdpAudioPort(const std::string& body) { return static_cast<uint16_t>(std::stoi(SdpLine(body, "m=audio "))); }

// A SIP peer that answers every request with 200 OK and keeps them.
class AnsweringPeer {
 public:
  AnsweringPeer() : thread_([this] { Loop(); }) {}
  ~AnsweringPeer() {
    stopping_ = true;
    thread_.join();
  }
  uint16_t port() const { return socket_.port(); }
  std::vector<SipMessage> Requests(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<SipMessage> found;
    for (const SipMessage& m : requests_)
      if (m.Method() == method) found.push_back(m);
    return found;
  }

 private:
  void Loop() {
    while (!stopping_) {
      uint16_t from = 0;
      const auto text = socket_.Receive(20, &from);
      if (!text) continue;
      const auto message = SipMessage::Parse(*text);
      if (!message || !message->IsRequest()) continue;
      std::string reply = "SIP/2.0 200 OK\r\n";
      for (auto [it, end] = message->headers.equal_range("VIA"); it != end; ++it) reply += "Via: " + it->second + "\r\n";
      reply += "From: " + message->Header("From") + "\r\nTo: " + message->Header("To") + ";tag=peer\r\nCall-ID: " +
               message->Header("Call-ID") + "\r\nCSeq: " + message->Header("CSeq") + "\r\n";
      if (message->Method() == "REGISTER") reply += "Contact: " + message->Header("Contact") + "\r\n";
      reply += "Content-Length: 0\r\n\r\n";
      socket_.SendTo(from, reply);
      std::lock_guard lock(mutex_);
      requests_.push_back(*message);
    }
  }

  UdpSocket socket_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<SipMessage> requests_;
  std::thread thread_;
};

// Datagrams that have come in, without waiting.
int Drain(const UdpSocket& socket) {
  int count = 0;
  while (socket.Receive(0)) ++count;
  return count;
}

RtpPacket Speech(uint16_t sequence) {
  RtpPacket packet;
  packet.sequence = sequence;
  packet.timestamp = 160u * sequence;
  packet.ssrc = 0x5151;
  packet.payload = std::string(160, '\x42');
  return packet;
}

using NatTest = ControlTest;

TEST_F(NatTest, TheMappedAddressesGoIntoContactAndSdpUnlessTheSdpAddressIsSet) {
  StunTestServer stun(BehindNat);
  stun.SetDelay(milliseconds(150));  // slower than the control answers a call
  struct Case {
    std::string public_ip_setting;
    std::string sdp_address;
  };
  for (const Case& c : {Case{"", kOutsideIp}, Case{"198.51.100.9", "198.51.100.9"}}) {
    SCOPED_TRACE("gtsrv.sip.public.ip.in.rtp = " + c.public_ip_setting);
    events_.Clear();
    ASSERT_TRUE(Start(2, {{"gtsrv.sip.stun.server", stun.address()},
                          {"gtsrv.sip.public.ip.in.rtp", c.public_ip_setting}}));
    TestCaller& caller = NewCaller();
    const int chan = Connect(caller);
    ASSERT_GE(chan, 0);
    const SipMessage answer = *caller.final_response();
    const uint16_t rtp_port = static_cast<uint16_t>(rtp_start_ + 2 * chan);
    EXPECT_EQ(answer.Header("Contact"),
              "<sip:dk6@" + std::string{kOutsideIp} + ":" + std::to_string(Outside(sip_port_)) + ">");
    EXPECT_EQ(SdpLine(answer.body, "c="), "IN IP4 " + c.sdp_address);
    EXPECT_EQ(SdpAudioPort(answer.body), Outside(rtp_port)) << answer.body;
    EXPECT_GE(stun.Answered(sip_port_), 1);
    EXPECT_GE(stun.Answered(rtp_port), 1);
    // The local addresses still carry the call.
    EXPECT_TRUE(WaitFor([&] { return caller.ReceivedRtpCount() >= 3; }));
    control_->StopServer();
  }
}

TEST_F(NatTest, RegistrationsWaitForTheMappedAddressAndNameItInViaAndContact) {
  StunTestServer stun(BehindNat);
  AnsweringPeer registrar;
  ASSERT_TRUE(Start(1, {{"gtsrv.sip.stun.server", stun.address()},
                        {"gtsrv.sip.reg1.username", "1001"},
                        {"gtsrv.sip.reg1.domain", "pbx.test"},
                        {"gtsrv.sip.reg1.proxy", "127.0.0.1:" + std::to_string(registrar.port())},
                        {"gtsrv.sip.reg1.expire", "60"},
                        {"gtsrv.sip.reg1.register", "1"}}));
  ASSERT_TRUE(WaitForEvent("reg"));
  EXPECT_EQ(events_.Of("reg").front().a, 1);
  const auto registers = registrar.Requests("REGISTER");
  ASSERT_FALSE(registers.empty());
  const std::string outside = std::string{kOutsideIp} + ":" + std::to_string(Outside(sip_port_));
  EXPECT_EQ(registers.front().Header("Via").rfind("SIP/2.0/UDP " + outside + ";", 0), 0u)
      << registers.front().Header("Via");
  EXPECT_NE(registers.front().Header("Contact").find("<sip:1001@" + outside + ">"), std::string::npos)
      << registers.front().Header("Contact");
  control_->StopServer();  // the un-REGISTER, while the registrar still answers
  const auto all = registrar.Requests("REGISTER");
  EXPECT_NE(all.back().Header("Contact").find(outside), std::string::npos);
}

TEST_F(NatTest, ASilentStunServerHoldsUpNeitherStartNorCallsAndIsAskedAgain) {
  StunTestServer stun(BehindNat);
  stun.SetSilent(true);
  const auto start_begin = Clock::now();
  ASSERT_TRUE(Start(2, {{"gtsrv.sip.stun.server", stun.address()}}));
  EXPECT_LT(Clock::now() - start_begin, milliseconds(1500));

  TestCaller& caller = NewCaller();
  const auto call_begin = Clock::now();
  const int chan = Connect(caller);
  ASSERT_GE(chan, 0);
  EXPECT_LT(Clock::now() - call_begin, milliseconds(kStunAnswerWaitMs + 2000));
  const SipMessage answer = *caller.final_response();
  EXPECT_EQ(answer.Header("Contact"), "<sip:dk6@127.0.0.1:" + std::to_string(sip_port_) + ">");
  EXPECT_EQ(SdpLine(answer.body, "c="), "IN IP4 127.0.0.1");
  EXPECT_EQ(SdpAudioPort(answer.body), rtp_start_ + 2 * chan);
  EXPECT_TRUE(WaitFor([&] { return caller.ReceivedRtpCount() >= 3; }));
  EXPECT_GE(stun.Requests(sip_port_), 1);
  EXPECT_NE(dk6::testing::ReadText(temp_ / "GTSIP.log").find("no STUN answer within"), std::string::npos);

  // Once the server answers, the next call learns its address and so does
  // the SIP port, which had had no answer.
  stun.SetSilent(false);
  TestCaller& later = NewCaller();
  const int later_chan = Connect(later);
  ASSERT_GE(later_chan, 0);
  const SipMessage later_answer = *later.final_response();
  EXPECT_EQ(later_answer.Header("Contact"),
            "<sip:dk6@" + std::string{kOutsideIp} + ":" + std::to_string(Outside(sip_port_)) + ">");
  EXPECT_EQ(SdpLine(later_answer.body, "c="), "IN IP4 " + std::string{kOutsideIp});
  EXPECT_EQ(SdpAudioPort(later_answer.body), Outside(static_cast<uint16_t>(rtp_start_ + 2 * later_chan)));
}

TEST_F(NatTest, RequestsToACallerBehindNatGoWhereItsMessagesComeFromOnlyWhenAsked) {
  for (const bool use_nat : {false, true}) {
    SCOPED_TRACE(use_nat ? "use.nat.addr 1" : "use.nat.addr 0");
    events_.Clear();
    AnsweringPeer advertised;  // the private address the caller believes is its own
    ASSERT_TRUE(Start(1, {{"gtsrv.sip.use.nat.addr", use_nat ? "1" : "0"}, {"gtsrv.sip.dtmf.method", "1"}}));
    TestCaller& caller = NewCaller();
    caller.AdvertisePort(advertised.port());
    const int chan = Connect(caller);
    ASSERT_GE(chan, 0);
    // rport: the answers came to the port the INVITE came from, saying so.
    const std::string via = caller.final_response()->Header("Via");
    EXPECT_NE(via.find(";rport=" + std::to_string(caller.sip_port())), std::string::npos) << via;
    EXPECT_NE(via.find(";received=127.0.0.1"), std::string::npos) << via;

    control_->SendDtmf(chan, "5");  // a SIP INFO
    ASSERT_TRUE(WaitForEvent("done", chan));
    control_->HangUp(chan);
    ASSERT_TRUE(WaitForEvent("idle", chan));
    for (const char* method : {"INFO", "BYE"}) {
      SCOPED_TRACE(method);
      if (use_nat) {
        EXPECT_TRUE(caller.WaitRequest(method, 3000));
        EXPECT_TRUE(advertised.Requests(method).empty());
      } else {
        EXPECT_TRUE(WaitFor([&] { return !advertised.Requests(method).empty(); }, 3000));
        EXPECT_FALSE(caller.WaitRequest(method, 100));
      }
    }
    control_->StopServer();
  }
}

TEST_F(NatTest, SymmetricRtpFollowsTheCallersSourceAndNoStrangerTakesTheCallOver) {
  struct Case {
    const char* name;
    bool use_nat;
    bool sdp_names_the_source;  // else it names another (private) port
    bool heard_at_source;       // else at the port in the SDP
  };
  const Case cases[] = {
      {"behind NAT: the source wins", true, false, true},
      {"not behind NAT: the SDP port stays", true, true, true},
      {"use.nat.addr 0: the SDP port, whatever comes", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.Clear();
    ASSERT_TRUE(Start(1, {{"gtsrv.sip.use.nat.addr", c.use_nat ? "1" : "0"}}));
    UdpSocket in_sdp;
    UdpSocket stranger;
    TestCaller& caller = NewCaller();
    const int chan =
        Connect(caller, TestCaller::Offer(c.sdp_names_the_source ? caller.rtp_port() : in_sdp.port()));
    ASSERT_GE(chan, 0);
    caller.SendRtp(Speech(1));
    Settle(100);
    for (uint16_t i = 0; i < 3; ++i) stranger.SendTo(caller.server_rtp_port(), RtpBytes(Speech(100 + i)));
    Settle(100);
    Drain(in_sdp);
    Drain(stranger);
    const size_t at_source_before = caller.ReceivedRtpCount();
    Settle(300);
    const int at_source = static_cast<int>(caller.ReceivedRtpCount() - at_source_before);
    const int at_sdp_port = c.sdp_names_the_source ? at_source : Drain(in_sdp);
    EXPECT_EQ(Drain(stranger), 0);
    if (c.heard_at_source) {
      EXPECT_GE(at_source, 5);
      if (!c.sdp_names_the_source) {
        EXPECT_EQ(at_sdp_port, 0);
      }
    } else {
      EXPECT_GE(at_sdp_port, 5);
      EXPECT_EQ(at_source, 0);
    }
    control_->StopServer();
  }
}

}  // namespace
}  // namespace dk6::sip::testing
