#include "tests/platform/sip/control_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace dk6::sip::testing {
namespace {

bool Bindable(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

void EventLog::Add(Event event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  if (on_event) on_event(event);
}

std::vector<Event> EventLog::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<Event> EventLog::Of(const std::string& kind, int chan) const {
  std::vector<Event> found;
  for (const Event& event : Events())
    if (event.kind == kind && (chan < 0 || event.chan == chan)) found.push_back(event);
  return found;
}

void EventLog::OnCallOffered(int chan, const std::string& caller, const std::string& callee,
                             const std::string& dest_addr, const std::string& via_addr, const std::string& ip_addr,
                             int ip_port) {
  Add(MakeEvent("offered", chan, ip_port, 0, 0, {caller, callee, dest_addr, via_addr, ip_addr}));
}

void EventLog::OnRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t, uint8_t* buf, int len) {
  if (in_packet) {
    Add(MakeEvent("in", chan, audio_fmt, sequence, len));
    return;
  }
  ++outgoing_packets;
  std::lock_guard lock(hook_mutex_);
  if (outgoing_hook_) outgoing_hook_(chan, audio_fmt, buf, len);
}

uint16_t FreeUdpPort() {
  UdpSocket probe;
  return probe.port();
}

uint16_t FreeUdpPortRange(int count) {
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Below the kernel's ephemeral ports, where sockets bound to port 0 land.
    const uint16_t base = static_cast<uint16_t>(20000 + 2 * (random() % 6000));
    bool free = true;
    for (int i = 0; i < count && free; ++i) free = Bindable(static_cast<uint16_t>(base + i));
    if (free) return base;
  }
  throw std::runtime_error("no free port range");
}

void ControlTest::TearDown() {
  if (control_) {
    control_->StopServer();
    control_->Release();
  }
}

bool ControlTest::Start(int channels, const std::map<std::string, std::string>& settings) {
  sip_port_ = FreeUdpPort();
  rtp_start_ = FreeUdpPortRange(2 * channels);
  std::map<std::string, std::string> values = {
      {"gtsrv.sip.server.model", "1"},
      {"gtsrv.sip.ip.address", "127.0.0.1"},
      {"gtsrv.sip.ip.port", std::to_string(sip_port_)},
      {"gtsrv.sip.rtpstartrange", std::to_string(rtp_start_)},
      {"gtsrv.sip.rtpendrange", std::to_string(rtp_start_ + 2 * channels - 1)},
      {"gtsrv.sip.boardnum.per.server", "1"},
      {"gtsrv.sip.spannum.per.board", "1"},
      {"gtsrv.sip.channum.per.span", std::to_string(channels)},
      {"gtsrv.sip.dtmf.method", "2"},
      {"gtsrv.sip.on.rtp.packet", "3"},
      {"gtsrv.sip.no.audio.duration", "2000"},
      {"gtsrv.log.level", "4"},
      {"gtsrv.log.filename", temp_ / "GTSIP.log"},
  };
  for (const auto& [name, value] : settings) values[name] = value;
  control_ = MakeSipControl();
  control_->SetEvents(&events_);
  control_->Initialize();
  for (const auto& [name, value] : values) control_->SetConfigValue(name, value);
  return control_->StartServer();
}

bool ControlTest::WaitFor(const std::function<bool()>& predicate, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    control_->DeliverEvents();
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ControlTest::Settle(int ms) {
  WaitFor([] { return false; }, ms);
}

TestCaller& ControlTest::NewCaller() {
  callers_.push_back(std::make_unique<TestCaller>(sip_port_));
  return *callers_.back();
}

int ControlTest::Connect(TestCaller& caller, const std::string& sdp) {
  const size_t offered = events_.Count("offered");
  caller.Invite(sdp.empty() ? TestCaller::Offer(caller.rtp_port()) : sdp);
  if (!WaitForEvent("offered", -1, offered + 1)) return -1;
  const int chan = events_.Of("offered").back().chan;
  control_->Answer(chan);
  if (caller.WaitFinal() != 200) return -1;
  caller.Ack();
  if (!WaitForEvent("connected", chan, events_.Count("connected", chan) + 1)) return -1;
  return chan;
}

}  // namespace dk6::sip::testing
