// The SIP control: the server's telephone line.
//
// A fixed set of channels (0..ChannelCount()-1) carries SIP calls, RTP audio,
// keypad digits and PBX registrations. Every member is called from one thread
// (the SIP thread); events are queued by the control and handed to the
// SipEvents sink, on that same thread, inside DeliverEvents(). Handlers may
// call members re-entrantly.
//
// The control has no prompt logic, no silence detection and no record time
// limit: its user decides when a play or record ends and calls StopAudio().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dk6::sip {

// Resource types and audio states of OnAudioStatusEx.
inline constexpr int kResRecord = 1;
inline constexpr int kResPlay = 2;
inline constexpr int kAudioIdle = 0;
inline constexpr int kAudioPlay = 1;
inline constexpr int kAudioRecord = 2;
inline constexpr int kAudioStopping = 3;
inline constexpr int kAudioUnknown = 4;

// Audio formats of OnRTPPacket.
inline constexpr int kRtpFormatMuLaw = 1;
inline constexpr int kRtpFormatLinear16 = 3;

// Done reasons of OnDTMFDone.
inline constexpr int kDtmfDoneSent = 0;      // every key was sent
inline constexpr int kDtmfDoneCutShort = 1;  // the call ended, or was not connected, first

// Error codes of OnRecvError.
inline constexpr int GT_ERR_CHANNEL_INVALID = 100001;
inline constexpr int GT_ERR_INVALID_ARG = 100002;
inline constexpr int GT_ERR_INVALID_FILE_NAME = 100003;
inline constexpr int GT_ERR_CHANNEL_NOT_IN_IDLE = 100011;
inline constexpr int GT_ERR_CHANNEL_NOT_IN_CONNECTED = 100012;
inline constexpr int GT_ERR_CHANNEL_NOT_IN_OFFERED = 100013;
inline constexpr int GT_ERR_CHANNEL_AUDIO_RES_BUSY = 100018;
inline constexpr int GT_ERR_ANSWER_CALL_FAILED = 100022;
inline constexpr int GT_ERR_PLAY_DTMF_STR_FAILED = 100031;
inline constexpr int GT_ERR_PLAY_AUDIO_FAILED = 100037;
inline constexpr int GT_ERR_RECORD_AUDIO_FAILED = 100038;

// The events, delivered on the SIP thread inside DeliverEvents().
class SipEvents {
 public:
  virtual ~SipEvents() = default;
  virtual void OnCallOffered(int chan, const std::string& caller, const std::string& callee,
                             const std::string& dest_addr, const std::string& via_addr,
                             const std::string& ip_addr, int ip_port) = 0;
  virtual void OnCallConnected(int chan) = 0;
  virtual void OnCallIdle(int chan) = 0;
  // key: the key's character code ('0'..'9', '*', '#', 'A'..'D'); ticks: a
  // monotonic millisecond clock, wrapping at 32 bits.
  virtual void OnDTMFKeyDown(int chan, uint16_t key, uint32_t ticks) = 0;
  virtual void OnDTMFKeyUp(int chan, uint16_t key, uint32_t ticks) = 0;
  virtual void OnAudioStatusEx(int chan, int res_type, int status, int32_t byte_offset) = 0;
  // Incoming packets (in_packet 1) may be coalesced to one call per channel
  // and delivery. Outgoing packets (in_packet 0) are reported synchronously
  // on the media path before sending, and the handler may change the payload
  // in place (play gain); it must only read atomics and constant tables.
  virtual void OnRTPPacket(int chan, int in_packet, int audio_fmt, uint16_t sequence,
                           uint32_t timestamp, uint8_t* buf, int len) = 0;
  virtual void OnRecvNoAudio(int chan, int reserved) = 0;
  virtual void OnRecvError(int chan, int err_code) = 0;
  // account: the registration slot (key reg<k> reports k-1); status 1 = success.
  virtual void OnRecvRegStatus(int account, int status, int64_t reg_unix_time) = 0;
  virtual void OnDTMFDone(int chan, int done_reason, const std::string& digits) = 0;
  virtual void OnRecvTimer(int chan) = 0;
};

class SipControl {
 public:
  virtual ~SipControl() = default;

  virtual void SetEvents(SipEvents* events) = 0;

  virtual bool Initialize() = 0;
  // Settings are "gtsrv.*" keys; unknown keys are kept and ignored.
  virtual void SetConfigValue(std::string_view name, std::string_view value) = 0;
  virtual std::string GetConfigValue(std::string_view name) = 0;
  // Binds SIP and RTP and starts registrations; false on failure (port in use).
  virtual bool StartServer() = 0;
  virtual int ChannelCount() = 0;
  virtual void DeliverEvents() = 0;

  // Answers the offered call; a no-op on an answered channel.
  virtual void Answer(int chan) = 0;
  virtual void CompleteConnection(int chan) = 0;
  // Connected: BYE; offered: reject. Then exactly one OnCallIdle.
  virtual void HangUp(int chan) = 0;
  // Synchronous: when it returns nothing plays or records on the channel, and
  // one idle OnAudioStatusEx is queued for every operation it stopped.
  virtual void StopAudio(int chan) = 0;
  // Plays a headerless 8-bit mu-law 8 kHz file from a byte offset.
  virtual void PlayFile(int chan, const std::string& path, int32_t offset) = 0;
  // Records mu-law into a file from a byte offset, without truncating it.
  virtual void RecordFile(int chan, const std::string& path, int32_t offset) = 0;
  virtual void SendDtmf(int chan, std::string_view digits) = 0;
  virtual bool StopServer() = 0;
  virtual bool Release() = 0;
  // A disabled channel is never offered a call.
  virtual void SetChannelEnabled(int chan, bool enabled) = 0;
};

// The control over libre; the one the server uses.
std::unique_ptr<SipControl> MakeSipControl();

}  // namespace dk6::sip
