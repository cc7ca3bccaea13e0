// The engine's media: the 20 ms tick that sends every connected channel's
// audio and keys, and the receive path of RTP.
#include <algorithm>
#include <array>

#include "platform/sip/dtmf_info.h"
#include "platform/sip/dtmf_keys.h"
#include "platform/sip/sip_engine.h"

namespace dk6::sip {
namespace {

constexpr uint64_t kFrameMs = 20;
constexpr uint64_t kMaxCatchUpFrames = 5;
constexpr int kComfortNoisePt = 13;
constexpr uint64_t kOwnTonesEchoMs = 200;
constexpr uint32_t kKeyGapMs = 60;
constexpr uint32_t kDroppedLogEvery = 500;

void ToLinear(const uint8_t* mulaw, int16_t* linear, size_t count) {
  for (size_t i = 0; i < count; ++i) linear[i] = MuLawToLinear(mulaw[i]);
}

void IgnoreResponse(int, const struct sip_msg*, void*) {}

}  // namespace

void SipEngine::StartMedia(Channel& ch) {
  ch.tx_ssrc = rand_u32();
  ch.tx_seq = rand_u16();
  ch.tx_timestamp = rand_u32();
  ch.tx_marker = true;
  const uint64_t now = SteadyMs();
  ch.last_rx_ms = ch.last_no_audio_ms = now;
  ch.tones_muted_until_ms = 0;
  if (dtmf_method_ == kDtmfInband) ch.tone_detector = std::make_unique<InbandDtmfDetector>();
}

void SipEngine::OnTick() {
  const uint64_t now = SteadyMs();
  uint64_t due = (now - tick_origin_ms_) / kFrameMs + 1;
  if (due > frames_done_ + kMaxCatchUpFrames) frames_done_ = due - 1;  // too late to catch up: skip ahead
  for (; frames_done_ < due; ++frames_done_)
    for (auto& ch : channels_)
      if (ch->state == CallState::kConnected) SendFrame(*ch, now);
  std::vector<KeyTransition> keys;
  for (auto& ch : channels_) {
    if (ch->state != CallState::kConnected) continue;
    keys.clear();
    ch->event_receiver.Poll(static_cast<uint32_t>(now), keys);
    QueueKeys(*ch, keys);
    if (now - std::max(ch->last_rx_ms, ch->last_no_audio_ms) >= no_audio_ms_) {
      ch->last_no_audio_ms = now;
      queue_.Push(NoAudioEvent{ch->index});
    }
  }
  for (struct sipsess* session : closed_sessions_) mem_deref(session);
  closed_sessions_.clear();
  CheckNat(now);
  const uint64_t next = tick_origin_ms_ + frames_done_ * kFrameMs;
  tmr_start(
      &tick_timer_, next > now ? next - now : 1, [](void* arg) { static_cast<SipEngine*>(arg)->OnTick(); }, this);
}

void SipEngine::StepDtmf(Channel& ch, uint64_t now_ms) {
  if (ch.dtmf_jobs.empty()) return;
  DtmfSendJob& job = ch.dtmf_jobs.front();
  bool done = false;
  switch (job.method) {
    case kDtmfInband:
      if (!job.started) {
        job.started = true;
        ch.tone_sender.Put(job.keys);
      }
      done = !ch.tone_sender.active();
      if (!done) ch.tones_muted_until_ms = now_ms + kOwnTonesEchoMs;
      break;
    case kDtmfRtpEvents:
      if (ch.event_sender.active() || now_ms < job.next_ms) break;
      if (job.next >= job.keys.size()) {
        done = true;
        break;
      }
      ch.event_sender.Start(*EventOfKey(job.keys[job.next++]), ch.tx_timestamp);
      job.next_ms = now_ms + TelephoneEventSender::kKeyMs + kKeyGapMs;
      break;
    case kDtmfSipInfo:
      if (now_ms < job.next_ms) break;
      if (job.next >= job.keys.size()) {
        done = true;
        break;
      }
      if (struct mbuf* body = TextBuffer(DtmfRelayBody(job.keys[job.next++], kDefaultInfoKeyMs))) {
        if (const int err = sipsess_info(ch.session, "application/dtmf-relay", body, IgnoreResponse, nullptr))
          Log(kLogError, ChannelText(ch.index) + "INFO not sent: " + std::to_string(err));
        mem_deref(body);
      }
      job.next_ms = now_ms + kDefaultInfoKeyMs + kKeyGapMs;
      break;
  }
  if (done) {
    queue_.Push(DtmfDoneEvent{ch.index, kDtmfDoneSent, job.text});
    ch.dtmf_jobs.pop_front();
  }
}

void SipEngine::SendFrame(Channel& ch, uint64_t now_ms) {
  std::array<uint8_t, kFrameSamples> mulaw;
  std::array<int16_t, kFrameSamples> linear;
  StepDtmf(ch, now_ms);
  bool play_ended = false;
  if (ch.tone_sender.active() && ch.tone_sender.NextFrame(linear.data(), linear.size())) {
    for (size_t i = 0; i < kFrameSamples; ++i) mulaw[i] = LinearToMuLaw(linear[i]);
  } else if (ch.player.active()) {
    play_ended = ch.player.NextFrame(mulaw.data(), mulaw.size()) < mulaw.size();
  } else {
    mulaw.fill(0xFF);
  }
  const bool send = ch.remote_known && ch.audio->remote_direction != MediaDirection::kSendOnly &&
                    ch.audio->remote_direction != MediaDirection::kInactive;
  SipEvents* events = (rtp_events_ & kRtpEventsOutgoing) && send ? events_.load() : nullptr;
  if (ch.codec->codec() == AudioCodec::kPcmu) {
    if (events)
      events->OnRTPPacket(ch.index, 0, kRtpFormatMuLaw, ch.tx_seq, ch.tx_timestamp, mulaw.data(), kFrameSamples);
    if (send) SendRtp(ch, ch.audio->payload_type, ch.tx_marker, ch.tx_timestamp, mulaw.data(), mulaw.size());
  } else {
    ToLinear(mulaw.data(), linear.data(), kFrameSamples);
    if (events)
      events->OnRTPPacket(ch.index, 0, kRtpFormatLinear16, ch.tx_seq, ch.tx_timestamp,
                          reinterpret_cast<uint8_t*>(linear.data()), static_cast<int>(kFrameSamples * 2));
    std::vector<uint8_t> payload;
    ch.codec->Encode(linear.data(), payload);
    if (send) SendRtp(ch, ch.audio->payload_type, ch.tx_marker, ch.tx_timestamp, payload.data(), payload.size());
  }
  if (send) ch.tx_marker = false;
  if (const auto event = ch.event_sender.Tick(); event && send)
    SendRtp(ch, ch.audio->telephone_event_pt, event->marker, event->timestamp, event->payload.data(),
            event->payload.size());
  ch.tx_timestamp += kFrameSamples;
  if (play_ended) {
    const int64_t sent = ch.player.Close();
    queue_.Push(AudioStatusEvent{ch.index, kResPlay, kAudioIdle, static_cast<int32_t>(sent)});
  }
}

void SipEngine::SendRtp(Channel& ch, int payload_type, bool marker, uint32_t timestamp, const uint8_t* payload,
                        size_t length) {
  struct mbuf* mb = tx_buffer_;
  mbuf_rewind(mb);
  struct rtp_header header {};
  header.ver = RTP_VERSION;
  header.m = marker;
  header.pt = static_cast<uint8_t>(payload_type);
  header.seq = ch.tx_seq++;
  header.ts = timestamp;
  header.ssrc = ch.tx_ssrc;
  int err = rtp_hdr_encode(mb, &header);
  err |= mbuf_write_mem(mb, payload, length);
  mb->pos = 0;
  if (!err) err = udp_send(static_cast<struct udp_sock*>(rtp_sock(ch.rtp)), &ch.remote, mb);
  if (err && ch.dropped_packets++ % kDroppedLogEvery == 0)
    Log(kLogWarning, ChannelText(ch.index) + "RTP send failed: " + std::to_string(err));
}

bool SipEngine::SourceAccepted(Channel& ch, const struct sa* src) {
  if (ch.remote_known && sa_cmp(src, &ch.remote, SA_ALL)) {
    // Once the caller's stream is flowing, a stranger's packets must not
    // take the call's audio over.
    ch.remote_latched = true;
    return true;
  }
  if (use_nat_ && !ch.remote_latched) {
    // Behind NAT the caller's packets come from its public address: answer there.
    char text[64] = "";
    sa_ntop(src, text, sizeof text);
    Log(kLogInfo, ChannelText(ch.index) + "RTP comes from " + text + ":" + std::to_string(sa_port(src)) +
                      ", not from the address in the SDP: sending there");
    ch.remote = *src;
    ch.remote_known = ch.remote_latched = true;
    return true;
  }
  return false;
}

uint32_t SipEngine::MediaTicks(Channel& ch, uint32_t ssrc, uint32_t timestamp, size_t samples, uint64_t now_ms) {
  const int64_t offset_ms = static_cast<int32_t>(timestamp - ch.media_clock_timestamp) / 8;
  const int64_t at = static_cast<int64_t>(ch.media_clock_ms) + offset_ms;
  if (!ch.media_clock_set || ssrc != ch.media_clock_ssrc || at > static_cast<int64_t>(now_ms) + 1000 ||
      at < static_cast<int64_t>(now_ms) - 1000) {
    ch.media_clock_set = true;
    ch.media_clock_ssrc = ssrc;
    ch.media_clock_timestamp = timestamp;
    ch.media_clock_ms = now_ms;
    return static_cast<uint32_t>(now_ms + samples / 8);
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(at) + samples / 8);
}

void SipEngine::QueueKeys(Channel& ch, const std::vector<KeyTransition>& keys) {
  for (const KeyTransition& key : keys) {
    Log(kLogInfo,
        ChannelText(ch.index) + "key " + key.key + (key.down ? " down at " : " up at ") + std::to_string(key.ticks));
    queue_.Push(KeyEvent{ch.index, key.down, static_cast<uint16_t>(key.key), key.ticks});
  }
}

void SipEngine::OnRtp(Channel& ch, const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb) {
  if (ch.state != CallState::kConnected || !ch.audio) return;
  if (!SourceAccepted(ch, src)) {
    if (ch.dropped_packets++ % kDroppedLogEvery == 0) {
      char text[64] = "";
      sa_ntop(src, text, sizeof text);
      Log(kLogWarning, ChannelText(ch.index) + "RTP from unexpected source " + text + ":" +
                           std::to_string(sa_port(src)) + " ignored");
    }
    return;
  }
  const uint8_t* payload = mbuf_buf(mb);
  size_t length = mbuf_get_left(mb);
  if (hdr->pad) {
    const size_t padding = length ? payload[length - 1] : 0;
    if (padding == 0 || padding > length) return;
    length -= padding;
  }
  const uint64_t now = SteadyMs();
  const int pt = hdr->pt;
  if (pt == ch.audio->telephone_event_pt) {
    std::vector<KeyTransition> keys;
    if (!ch.event_receiver.OnPacket(hdr->ts, payload, length, static_cast<uint32_t>(now), keys)) {
      if (length >= 4)
        Log(kLogInfo, ChannelText(ch.index) + "telephone-event " + std::to_string(payload[0]) + " is no key: ignored");
    } else {
      ch.explicit_keys_seen = true;
    }
    QueueKeys(ch, keys);
    ch.last_rx_ms = now;
    if (rtp_events_ & kRtpEventsIncoming)
      queue_.PushIncomingPacket(ch.index, kRtpFormatMuLaw, hdr->seq, hdr->ts, nullptr, 0);
    return;
  }
  if (pt == kComfortNoisePt) {
    ch.last_rx_ms = now;
    return;
  }
  if (pt != ch.audio->payload_type) return;
  std::vector<uint8_t> mulaw;
  if (!ch.codec->Decode(payload, length, mulaw)) {
    if (ch.dropped_packets++ % kDroppedLogEvery == 0)
      Log(kLogWarning, ChannelText(ch.index) + "unusable " + CodecName(ch.codec->codec()) + " payload of " +
                           std::to_string(length) + " bytes ignored");
    return;
  }
  ch.last_rx_ms = now;
  if (ch.recorder.active()) {
    if (const int err = ch.recorder.Write(hdr->ssrc, hdr->ts, mulaw.data(), mulaw.size())) {
      Log(kLogError, ChannelText(ch.index) + "recording failed: " + std::to_string(err));
      queue_.Push(ErrorEvent{ch.index, GT_ERR_RECORD_AUDIO_FAILED});
      StopRecord(ch, true);
    }
  }
  if (ch.tone_detector && !ch.explicit_keys_seen) {
    const uint32_t end_ticks = MediaTicks(ch, hdr->ssrc, hdr->ts, mulaw.size(), now);
    if (now >= ch.tones_muted_until_ms) {
      std::vector<int16_t> linear(mulaw.size());
      ToLinear(mulaw.data(), linear.data(), mulaw.size());
      std::vector<KeyTransition> keys;
      ch.tone_detector->Feed(linear.data(), linear.size(), end_ticks, keys);
      QueueKeys(ch, keys);
    }
  }
  if (rtp_events_ & kRtpEventsIncoming)
    queue_.PushIncomingPacket(ch.index, kRtpFormatMuLaw, hdr->seq, hdr->ts, mulaw.data(), mulaw.size());
}

}  // namespace dk6::sip
