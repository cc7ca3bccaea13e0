#include "platform/sip/event_queue.h"

#include <algorithm>
#include <utility>

namespace dk6::sip {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

void EventQueue::Push(ControlEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void EventQueue::PushIncomingPacket(int chan, int audio_fmt, uint16_t sequence, uint32_t timestamp, const uint8_t* data,
                                    size_t length) {
  std::lock_guard lock(mutex_);
  auto [slot, fresh] = latest_packets_.try_emplace(chan);
  slot->second.audio_fmt = audio_fmt;
  slot->second.sequence = sequence;
  slot->second.timestamp = timestamp;
  slot->second.payload.assign(data, data + length);
  if (fresh) events_.push_back(IncomingPacketEvent{chan});
}

void EventQueue::DropAudioIdle(int chan, int res_type) {
  std::lock_guard lock(mutex_);
  std::erase_if(events_, [&](const ControlEvent& event) {
    const auto* status = std::get_if<AudioStatusEvent>(&event);
    return status && status->chan == chan && status->res_type == res_type && status->status == kAudioIdle;
  });
}

size_t EventQueue::Size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void EventQueue::Deliver(SipEvents* sink) {
  std::deque<ControlEvent> batch;
  {
    std::lock_guard lock(mutex_);
    if (delivering_) return;
    delivering_ = true;
    batch.swap(events_);
  }
  struct DeliveryEnd {
    EventQueue& queue;
    ~DeliveryEnd() {
      std::lock_guard lock(queue.mutex_);
      queue.delivering_ = false;
    }
  } end{*this};
  for (ControlEvent& event : batch) {
    if (auto* packet = std::get_if<IncomingPacketEvent>(&event)) {
      PacketData data;
      {
        std::lock_guard lock(mutex_);
        auto slot = latest_packets_.find(packet->chan);
        if (slot == latest_packets_.end()) continue;
        data = std::move(slot->second);
        latest_packets_.erase(slot);
      }
      if (sink)
        sink->OnRTPPacket(packet->chan, 1, data.audio_fmt, data.sequence, data.timestamp, data.payload.data(),
                          static_cast<int>(data.payload.size()));
      continue;
    }
    if (!sink) continue;
    std::visit(Overloaded{
                   [&](CallOfferedEvent& e) {
                     sink->OnCallOffered(e.chan, e.caller, e.callee, e.dest_addr, e.via_addr, e.ip_addr, e.ip_port);
                   },
                   [&](CallConnectedEvent& e) { sink->OnCallConnected(e.chan); },
                   [&](CallIdleEvent& e) { sink->OnCallIdle(e.chan); },
                   [&](KeyEvent& e) {
                     if (e.down)
                       sink->OnDTMFKeyDown(e.chan, e.key, e.ticks);
                     else
                       sink->OnDTMFKeyUp(e.chan, e.key, e.ticks);
                   },
                   [&](AudioStatusEvent& e) { sink->OnAudioStatusEx(e.chan, e.res_type, e.status, e.byte_offset); },
                   [&](IncomingPacketEvent&) {},
                   [&](NoAudioEvent& e) { sink->OnRecvNoAudio(e.chan, 0); },
                   [&](ErrorEvent& e) { sink->OnRecvError(e.chan, e.err_code); },
                   [&](RegStatusEvent& e) { sink->OnRecvRegStatus(e.account, e.status, e.reg_unix_time); },
                   [&](DtmfDoneEvent& e) { sink->OnDTMFDone(e.chan, e.done_reason, e.digits); },
               },
               event);
  }
}

}  // namespace dk6::sip
