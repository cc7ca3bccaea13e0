// A running control on 127.0.0.1 with free ports, an event sink that keeps
// every event, and helpers to wait for events and to set up calls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sip/sip_control.h"
#include "tests/platform/sip/test_peer.h"
#include "tests/support/temp_folder.h"

namespace dk6::sip::testing {

struct Event {
  std::string kind;  // offered connected idle down up audio in noaudio error reg done
  int chan = -1;
  int a = 0;                       // key, res type, error code, status, done reason
  int b = 0;                       // audio status, packet sequence number
  int64_t c = 0;                   // ticks, byte offset, unix time, packet length
  std::vector<std::string> texts;  // caller data, digits
};

inline Event MakeEvent(std::string kind, int chan, int a = 0, int b = 0, int64_t c = 0,
                       std::vector<std::string> texts = {}) {
  Event event;
  event.kind = std::move(kind);
  event.chan = chan;
  event.a = a;
  event.b = b;
  event.c = c;
  event.texts = std::move(texts);
  return event;
}

class EventLog : public SipEvents {
 public:
  std::vector<Event> Events() const;
  std::vector<Event> Of(const std::string& kind, int chan = -1) const;
  size_t Count(const std::string& kind, int chan = -1) const { return Of(kind, chan).size(); }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Runs on the stack thread for every outgoing packet.
  void SetOutgoingHook(std::function<void(int chan, int fmt, uint8_t* buf, int len)> hook) {
    std::lock_guard lock(hook_mutex_);
    outgoing_hook_ = std::move(hook);
  }
  std::atomic<int> outgoing_packets{0};
  // Runs inside DeliverEvents for every event, after it is kept.
  std::function<void(const Event&)> on_event;

  void OnCallOffered(int chan, const std::string& caller, const std::string& callee, const std::string& dest_addr,
                     const std::string& via_addr, const std::string& ip_addr, int ip_port) override;
  void OnCallConnected(int chan) override { Add(MakeEvent("connected", chan)); }
  void OnCallIdle(int chan) override { Add(MakeEvent("idle", chan)); }
  void OnDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) override { Add(MakeEvent("down", chan, key, 0, ticks)); }
  void OnDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) override { Add(MakeEvent("up", chan, key, 0, ticks)); }
  void OnAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) override {
    Add(MakeEvent("audio", chan, res_type, status, byte_offset));
  }
  void OnRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t timestamp, uint8_t* buf,
                   int len) override;
  void OnRecvNoAudio(int chan, int) override { Add(MakeEvent("noaudio", chan)); }
  void OnRecvError(int chan, int err_code) override { Add(MakeEvent("error", chan, err_code)); }
  void OnRecvRegStatus(int account, int status, int64_t reg_unix_time) override {
    Add(MakeEvent("reg", account, status, 0, reg_unix_time));
  }
  void OnDTMFDone(int chan, int done_reason, const std::string& digits) override {
    Add(MakeEvent("done", chan, done_reason, 0, 0, {digits}));
  }
  void OnRecvTimer(int chan) override { Add(MakeEvent("timer", chan)); }

 private:
  void Add(Event event);
  std::mutex hook_mutex_;
  std::function<void(int chan, int fmt, uint8_t* buf, int len)> outgoing_hook_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// A free UDP port on 127.0.0.1 (free when asked).
uint16_t FreeUdpPort();
// The first of `count` consecutive free UDP ports, even.
uint16_t FreeUdpPortRange(int count);

class ControlTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Starts a control with the channels and the settings (which override the
  // test defaults); false when StartServer fails.
  bool Start(int channels = 4, const std::map<std::string, std::string>& settings = {});
  // Delivers events until the predicate holds or the time is up.
  bool WaitFor(const std::function<bool()>& predicate, int timeout_ms = 5000);
  bool WaitForEvent(const std::string& kind, int chan = -1, size_t count = 1, int timeout_ms = 5000) {
    return WaitFor([&] { return events_.Count(kind, chan) >= count; }, timeout_ms);
  }
  // Lets events arrive for a while, to show that nothing (more) comes.
  void Settle(int ms);
  // A caller that outlives the test body, so that it still answers the BYE
  // of StopServer in TearDown.
  TestCaller& NewCaller();
  // Places the caller's call and takes it to connected; the channel, or -1.
  int Connect(TestCaller& caller, const std::string& sdp = "");

  std::vector<std::unique_ptr<TestCaller>> callers_;
  dk6::testing::TempFolder temp_;
  EventLog events_;
  std::unique_ptr<SipControl> control_;
  uint16_t sip_port_ = 0;
  uint16_t rtp_start_ = 0;
};

}  // namespace dk6::sip::testing
