// The state of one channel of the engine: its call, media and key sending.
// Lives on the stack thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sip/audio_codec.h"
#include "platform/sip/file_player.h"
#include "platform/sip/file_recorder.h"
#include "platform/sip/inband_dtmf.h"
#include "platform/sip/libre_api.h"
#include "platform/sip/rfc4733.h"
#include "platform/sip/sdp_offer_answer.h"
#include "platform/sip/stun_binding.h"

namespace dk6::sip {

class SipEngine;

enum class CallState {
  kIdle,
  kOffered,    // ringing, waiting for Answer or HangUp
  kAnswered,   // 200 OK sent, waiting for the ACK
  kConnected,  // ACK received: media flows
};

// One SendDtmf request.
struct DtmfSendJob {
  std::string text;  // as given, for OnDTMFDone
  std::string keys;  // the keys of the text that can be sent
  int method = 0;
  size_t next = 0;       // index of the next key to start
  uint64_t next_ms = 0;  // when it may start
  bool started = false;  // in-band: the tones are queued
};

struct Channel {
  SipEngine* engine = nullptr;
  int index = 0;
  uint16_t rtp_port = 0;  // 0: the RTP range has no port for this channel
  bool enabled = true;

  CallState state = CallState::kIdle;
  struct sipsess* session = nullptr;
  struct rtp_sock* rtp = nullptr;
  StunBinding rtp_binding;  // the RTP socket's public address, with STUN
  std::string call_id;
  bool answer_waiting = false;  // answered while the public addresses were still unknown
  uint64_t answer_due_ms = 0;
  std::optional<SdpDescription> offer;  // the caller's offer, until answered
  std::optional<AudioChoice> audio;     // what was negotiated
  std::unique_ptr<AudioCodecState> codec;
  LocalMedia local;
  struct sa remote {};
  bool remote_known = false;
  bool remote_latched = false;  // RTP has come from `remote`: no other source takes over

  // Sending.
  uint32_t tx_ssrc = 0;
  uint16_t tx_seq = 0;
  uint32_t tx_timestamp = 0;
  bool tx_marker = true;
  FilePlayer player;
  std::deque<DtmfSendJob> dtmf_jobs;
  TelephoneEventSender event_sender;
  InbandDtmfGenerator tone_sender;

  // Receiving.
  FileRecorder recorder;
  uint64_t last_rx_ms = 0;
  uint64_t last_no_audio_ms = 0;
  bool explicit_keys_seen = false;    // the peer signals keys by events or INFO
  uint64_t tones_muted_until_ms = 0;  // our own tones must not come back as keys
  TelephoneEventReceiver event_receiver;
  std::unique_ptr<InbandDtmfDetector> tone_detector;
  bool media_clock_set = false;
  uint32_t media_clock_ssrc = 0;
  uint32_t media_clock_timestamp = 0;
  uint64_t media_clock_ms = 0;
  uint32_t dropped_packets = 0;
};

}  // namespace dk6::sip
