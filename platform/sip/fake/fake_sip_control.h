// A scriptable SIP control for tests of the code that drives one.
//
// It opens no socket. Every member call is recorded (name, channel,
// arguments) in order; tests script the far end (calls offered, answered,
// hung up, keys, plays reaching their end, any raw event) and the events are
// queued and handed to the SipEvents sink inside DeliverEvents(), first in
// first out, like the real control's. By default it keeps the real control's
// rules:
// - StopAudio is synchronous and queues one idle OnAudioStatusEx for each
//   running play and record (the play's first), with the byte count the
//   test has set;
// - PlayFile, RecordFile and SendDtmf on a channel without a connected call
//   queue OnRecvError(100012) and the end the caller waits for (an idle
//   event with 0, OnDTMFDone cut short);
// - PlayFile on a missing file queues OnRecvError(100003) (100037 when it
//   cannot be read otherwise) and an idle play event with 0; an offset at or
//   past the end gives the idle event with 0 at once;
// - RecordFile opens or creates the file without truncating it (100003 or
//   100038 and an idle event with 0 when it cannot); the audio the test
//   gives is written at the offset when the record ends, and the file is
//   closed before the idle event is queued;
// - a new play or record drops the undelivered idle event of the one it
//   replaces;
// - Answer on an answered channel does nothing; on a channel without an
//   offered call it queues OnRecvError(100013);
// - HangUp on a channel without a call queues OnRecvError(100012) only; on
//   an offered, answered or connected call it queues exactly one
//   OnCallIdle;
// - every end of a call, ours or the far end's, queues OnCallIdle before the
//   idle events of the operations it cut short;
// - SendDtmf on a connected call queues OnDTMFDone with the text as given;
// - a member naming a channel outside 0..ChannelCount()-1 queues
//   OnRecvError(100001) and does nothing else;
// - a disabled channel is never offered a call.
//
// Thread-safe: a test thread may script the far end while the code under
// test calls members on its own thread. Handlers run without the lock held,
// so they may call members. Events queued while DeliverEvents() is handing
// out events wait for the next DeliverEvents(); the ones it has taken up are
// out of reach of later members (a new play does not drop them).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sip/sip_control.h"

namespace dk6::sip {

// One recorded member call. chan is -1 for members without a channel;
// numbers and flags among the arguments are written as decimal text.
struct MemberCall {
  std::string name;
  int chan = -1;
  std::vector<std::string> args;

  bool operator==(const MemberCall&) const = default;
};

void PrintTo(const MemberCall& call, std::ostream* out);

// What the far end tells about a call it places.
struct FakeCaller {
  std::string caller = "1001@127.0.0.1";
  std::string callee = "dictate@127.0.0.1";
  std::string dest_addr = "dictate@127.0.0.1";
  std::string via_addr = "127.0.0.1:5062";
  std::string ip_addr = "127.0.0.1";
  int ip_port = 5062;
};

class FakeSipControl : public SipControl {
 public:
  enum class CallState { kIdle, kOffered, kAnswered, kConnected };

  // SipControl
  void SetEvents(SipEvents* events) override;
  bool Initialize() override;
  void SetConfigValue(std::string_view name, std::string_view value) override;
  std::string GetConfigValue(std::string_view name) override;
  bool StartServer() override;
  int ChannelCount() override;
  void DeliverEvents() override;
  void Answer(int chan) override;
  void CompleteConnection(int chan) override;
  void HangUp(int chan) override;
  void StopAudio(int chan) override;
  void PlayFile(int chan, const std::string& path, int32_t offset) override;
  void RecordFile(int chan, const std::string& path, int32_t offset) override;
  void SendDtmf(int chan, std::string_view digits) override;
  bool StopServer() override;
  bool Release() override;
  void SetChannelEnabled(int chan, bool enabled) override;

  // --- What the code under test did ---
  std::vector<MemberCall> Calls() const;
  std::vector<MemberCall> Calls(std::string_view name) const;  // only this member
  std::vector<MemberCall> CallsOn(int chan) const;             // only this channel
  void ClearCalls();
  // Waits until the member has been called count times on the channel (for
  // tests whose code under test runs on its own thread); false on time-out.
  bool WaitForCalls(std::string_view name, int chan, size_t count, std::chrono::milliseconds timeout) const;

  CallState StateOf(int chan) const;
  bool IsPlaying(int chan) const;
  bool IsRecording(int chan) const;
  bool IsEnabled(int chan) const;
  size_t PendingEvents() const;  // queued, not yet taken up by DeliverEvents()

  // --- Scripting ---
  void FailStartServer(bool fail);

  // The far end offers a call: queues OnCallOffered. False (nothing queued)
  // when the channel is disabled or already has a call.
  bool OfferCall(int chan, const FakeCaller& caller = {});
  // The far end acknowledges the answer: queues OnCallConnected. The call
  // must have been answered.
  void ConnectCall(int chan);
  // The far end hangs up (BYE, or CANCEL of an offered call).
  void RemoteHangUp(int chan);
  // The running play reaches the end of its file: queues its idle event
  // with the bytes from its offset to the end.
  void FinishPlay(int chan);
  // Bytes the running play reports when it is stopped (default 0).
  void SetPlayedBytes(int chan, int32_t bytes);
  // The audio the running record has taken so far (default none).
  void SetRecordedAudio(int chan, std::string mu_law);
  // A key pressed on the far end: key-down at down_ticks, key-up after
  // duration_ms.
  void PressKey(int chan, char key, uint32_t down_ticks, uint32_t duration_ms);
  // An outgoing packet on the media path: the sink's handler runs at once
  // (it may change the payload) and the payload as it would be sent comes
  // back.
  std::string SendOutgoingPacket(int chan, std::string payload, int audio_fmt = kRtpFormatMuLaw,
                                 uint16_t sequence = 0, uint32_t timestamp = 0);

  // Raw events, one for each kind, queued as given.
  void QueueCallOffered(int chan, const FakeCaller& caller);
  void QueueCallConnected(int chan);
  void QueueCallIdle(int chan);
  void QueueDTMFKeyDown(int chan, uint16_t key, uint32_t ticks);
  void QueueDTMFKeyUp(int chan, uint16_t key, uint32_t ticks);
  void QueueAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset);
  void QueueRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence, uint32_t timestamp,
                      std::string payload);
  void QueueRecvNoAudio(int chan, int reserved = 0);
  void QueueRecvError(int chan, int err_code);
  void QueueRecvRegStatus(int account, int status, int64_t reg_unix_time);
  void QueueDTMFDone(int chan, int done_reason, std::string digits);
  void QueueRecvTimer(int chan);

 private:
  struct Operation {
    std::string path;
    int32_t offset = 0;
    int32_t played = 0;    // play: bytes reported when stopped
    std::string recorded;  // record: audio written when it ends
  };
  struct Channel {
    CallState state = CallState::kIdle;
    bool enabled = true;
    std::optional<Operation> play;
    std::optional<Operation> record;
  };
  struct Event {
    int chan = -1;
    int res_type = 0;  // set for idle audio events, which a new start drops
    std::function<void(SipEvents&)> deliver;
  };

  void Record(std::string name, int chan, std::vector<std::string> args);
  void Queue(int chan, std::function<void(SipEvents&)> deliver, int res_type = 0);
  void QueueAudioIdle(int chan, int res_type, int32_t byte_offset);
  bool ValidChannel(int chan);
  Channel& ChannelAt(int chan);
  const Channel* FindChannel(int chan) const;
  void CheckScriptChannel(int chan) const;
  void EndOperations(int chan);
  void EndCall(int chan);
  void Refuse(int chan, int res_type, int err_code);
  void DropAudioIdle(int chan, int res_type);
  int ChannelCountLocked() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable called_;
  SipEvents* events_ = nullptr;
  std::vector<MemberCall> calls_;
  std::map<std::string, std::string, std::less<>> config_;
  std::map<int, Channel> channels_;
  std::deque<Event> queue_;
  bool delivering_ = false;
  bool fail_start_ = false;
};

}  // namespace dk6::sip
