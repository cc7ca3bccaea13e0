// The FIFO between the control's threads and its user: events are queued
// from wherever they arise and handed to the SipEvents sink, on the caller's
// thread, by Deliver(). Handlers run without any lock held, so they may call
// the control again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/sip/sip_control.h"

namespace dk6::sip {

struct CallOfferedEvent {
  int chan;
  std::string caller, callee, dest_addr, via_addr, ip_addr;
  int ip_port;
};
struct CallConnectedEvent {
  int chan;
};
struct CallIdleEvent {
  int chan;
};
struct KeyEvent {
  int chan;
  bool down;
  uint16_t key;
  uint32_t ticks;
};
struct AudioStatusEvent {
  int chan, res_type, status;
  int32_t byte_offset;
};
struct IncomingPacketEvent {  // the data waits in the queue's per-channel slot
  int chan;
};
struct NoAudioEvent {
  int chan;
};
struct ErrorEvent {
  int chan, err_code;
};
struct RegStatusEvent {
  int account, status;
  int64_t reg_unix_time;
};
struct DtmfDoneEvent {
  int chan, done_reason;
  std::string digits;
};

using ControlEvent = std::variant<CallOfferedEvent, CallConnectedEvent, CallIdleEvent, KeyEvent, AudioStatusEvent,
                                  IncomingPacketEvent, NoAudioEvent, ErrorEvent, RegStatusEvent, DtmfDoneEvent>;

class EventQueue {
 public:
  void Push(ControlEvent event);
  // Incoming packets are coalesced: one event per channel waits in the
  // queue, carrying the latest packet when it is delivered.
  void PushIncomingPacket(int chan, int audio_fmt, uint16_t sequence, uint32_t timestamp, const uint8_t* data,
                          size_t length);
  // Forgets undelivered idle events of the channel's resource (a new play or
  // record must not be ended by the idle event of the one it replaced).
  void DropAudioIdle(int chan, int res_type);
  // Hands every event queued before the call to the sink, in order; events
  // queued by the handlers wait for the next call. A call from a handler
  // returns at once: it would hand out newer events before the older ones
  // still waiting in the outer call.
  void Deliver(SipEvents* sink);
  size_t Size() const;

 private:
  struct PacketData {
    int audio_fmt = kRtpFormatMuLaw;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    std::vector<uint8_t> payload;
  };

  mutable std::mutex mutex_;
  std::deque<ControlEvent> events_;
  std::map<int, PacketData> latest_packets_;
  bool delivering_ = false;
};

}  // namespace dk6::sip
