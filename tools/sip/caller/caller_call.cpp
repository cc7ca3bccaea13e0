#include "tools/sip/caller/caller_call.h"

#include <spandsp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/sip/caller/telephone_event.h"

namespace dk6::caller {

namespace {

constexpr int kFrameMs = 20;
constexpr size_t kFrameBytes = 160;
constexpr uint32_t kSamplesPerFrame = 160;
constexpr int kPcmuPt = 0;
constexpr int kHangUpPauseMs = 1000;  // after the last audio or key, when no end is given
constexpr int kToneLevel = -10;       // dBm0 per tone

int FramesFor(int ms) { return (ms + kFrameMs - 1) / kFrameMs; }

// The mu-law of a key's tone, whole frames long.
std::string ToneOf(char key, int key_ms) {
  const int frames = FramesFor(key_ms);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * kFrameBytes, 0);
  dtmf_tx_state_t* tx = dtmf_tx_init(nullptr);
  dtmf_tx_set_level(tx, kToneLevel, 0);
  dtmf_tx_set_timing(tx, key_ms, 0);
  dtmf_tx_put(tx, &key, 1);
  // Only the key's own length: the rest of its last frame stays silent.
  dtmf_tx(tx, pcm.data(), key_ms * 8);
  dtmf_tx_free(tx);
  std::string tone;
  tone.reserve(pcm.size());
  for (int16_t sample : pcm) tone += static_cast<char>(linear_to_ulaw(sample));
  return tone;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream file{path, std::ios::binary | std::ios::trunc};
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

std::string_view ToView(const pl& text) { return {text.p, text.l}; }

}  // namespace

// --- result ---

int CallResult::ExitStatus() const {
  if (setup_failed) return kExitSetupFailed;
  if (!answered) return kExitNotAnswered;
  const bool all_keys = keys_sent == keys_planned;
  if (ended == "far-end") return all_keys ? kExitHungUpByFarEnd : kExitFarEndHungUpEarly;
  return all_keys ? kExitHungUpByCaller : kExitKeysNotSent;
}

std::string CallResult::SummaryLine() const {
  std::string line = "call=" + std::to_string(number) + " from=" + from_user +
                     " answered=" + (answered ? "yes" : "no") + " status=" + std::to_string(status) +
                     " ended=" + ended + " keys=" + std::to_string(keys_sent) + "/" + std::to_string(keys_planned) +
                     " sent=" + std::to_string(sent_bytes) + " heard=" + std::to_string(heard_bytes) +
                     " heard_keys=" + (heard_keys.empty() ? "-" : heard_keys);
  if (!failure.empty()) line += " failure=\"" + failure + "\"";
  return line;
}

// --- call ---

CallerCall::CallerCall(const CallerOptions& options, int number, std::string audio)
    : options_{options}, audio_{std::move(audio)} {
  result_.number = number;
  result_.from_user = ForCall(options.from_user, number);
  result_.ended = "none";
  result_.keys_planned = options.keys.size();
  audio_first_frame_ = FramesFor(options.lead_in_ms);
  audio_frames_ = static_cast<int>((audio_.size() + kFrameBytes - 1) / kFrameBytes);
  for (const KeyPress& press : options.keys) {
    Key key;
    key.call = this;
    key.press = press;
    if (options.vary_keys) key.press.key = VariedKey(press.key, number);
    key.first_frame = press.at_ms / kFrameMs;
    if (options.dtmf == DtmfMethod::kRfc4733)
      key.last_frame = key.first_frame + TelephoneEventPackets(key.press.key, options.key_ms).back().frame;
    if (options.dtmf == DtmfMethod::kInband) {
      key.tone = ToneOf(key.press.key, options.key_ms);
      key.last_frame = key.first_frame + FramesFor(options.key_ms) - 1;
    }
    keys_.push_back(std::move(key));
  }
}

CallerCall::~CallerCall() { Release(); }

void CallerCall::Release() {
  session_ = static_cast<sipsess*>(mem_deref(session_));
  rtp_ = static_cast<struct rtp_sock*>(mem_deref(rtp_));
  media_ = nullptr;  // owned by the SDP session
  sdp_ = static_cast<sdp_session*>(mem_deref(sdp_));
}

bool CallerCall::Start(sipsess_sock* sessions, uint64_t now_ms) {
  started_ms_ = now_ms;
  state_ = State::kRinging;
  auto fail = [&](const std::string& why, int err) {
    result_.failure = why + ": " + std::strerror(err);
    result_.setup_failed = true;
    state_ = State::kEnded;
    Release();
    return false;
  };

  struct sa local {};
  if (int err = sa_set_str(&local, options_.local_address.c_str(), 0)) return fail("bad local address", err);
  const int offset = 2 * (result_.number - 1);
  const auto first = static_cast<uint16_t>(options_.rtp_port ? options_.rtp_port + offset : options_.rtp_low);
  const auto end = static_cast<uint16_t>(options_.rtp_port ? options_.rtp_port + offset + 2 : options_.rtp_high);
  if (int err = rtp_listen(&rtp_, IPPROTO_UDP, &local, first, end, true, OnRtp, nullptr, this))
    return fail("cannot open an RTP port", err);
  sa_set_port(&local, sa_port(rtp_local(rtp_)));

  int err = sdp_session_alloc(&sdp_, &local);
  if (!err) err = sdp_media_add(&media_, sdp_, "audio", sa_port(rtp_local(rtp_)), "RTP/AVP");
  if (!err) err = sdp_format_add(nullptr, media_, false, "0", "PCMU", 8000, 1, nullptr, nullptr, nullptr, false, nullptr);
  if (!err)
    err = sdp_format_add(nullptr, media_, false, "101", telev_rtpfmt, 8000, 1, nullptr, nullptr, nullptr, false,
                         "0-15");
  if (!err) err = sdp_media_set_lattr(media_, true, "ptime", "%d", kFrameMs);
  mbuf* offer = nullptr;
  if (!err) err = sdp_encode(&offer, sdp_, true);
  if (err) return fail("cannot build the SDP offer", err);

  const std::string from_uri = "sip:" + result_.from_user + "@" + options_.local_address;
  err = sipsess_connect(&session_, sessions, options_.target.c_str(), result_.from_user.c_str(), from_uri.c_str(),
                        result_.from_user.c_str(), nullptr, 0, "application/sdp", offer, nullptr, nullptr, false,
                        OnOffer, OnAnswer, OnProgress, OnEstablished, OnInfo, nullptr, OnClose, this, nullptr);
  mem_deref(offer);
  if (err) return fail("cannot send the INVITE", err);
  timestamp_base_ = rand_u32();
  Log("calling " + options_.target + " from RTP port " + std::to_string(sa_port(rtp_local(rtp_))));
  return true;
}

void CallerCall::Tick(uint64_t now_ms) {
  if (close_pending_) {
    close_pending_ = false;
    Release();
  }
  if (state_ == State::kRinging && now_ms - started_ms_ >= static_cast<uint64_t>(options_.answer_timeout_ms)) {
    result_.failure = "no answer within " + std::to_string(options_.answer_timeout_ms) + " ms";
    HangUp();
    return;
  }
  if (state_ != State::kTalking) return;

  const auto elapsed = static_cast<int>(now_ms - answered_ms_);
  if (media_ready_) {
    while (next_frame_ * kFrameMs <= elapsed) SendFrame(next_frame_++);
  }
  SendInfoKeys(elapsed);

  if (options_.hangup_after_ms && elapsed >= *options_.hangup_after_ms) return HangUp();
  if (options_.wait_bye_ms && elapsed >= *options_.wait_bye_ms) return HangUp();
  if (!options_.hangup_after_ms && !options_.wait_bye_ms && elapsed >= EndOfMediaMs() + kHangUpPauseMs) HangUp();
}

int CallerCall::EndOfMediaMs() const {
  int last_frame = audio_frames_ ? audio_first_frame_ + audio_frames_ - 1 : 0;
  for (const Key& key : keys_) last_frame = std::max(last_frame, key.last_frame);
  int end = (last_frame + 1) * kFrameMs;
  if (!keys_.empty()) end = std::max(end, keys_.back().press.at_ms + options_.key_ms);
  return end;
}

void CallerCall::SendFrame(int frame) {
  const uint32_t timestamp = timestamp_base_ + static_cast<uint32_t>(frame) * kSamplesPerFrame;
  const uint8_t* payload = nullptr;
  if (options_.dtmf == DtmfMethod::kInband) {
    for (const Key& key : keys_) {
      if (frame < key.first_frame || frame > key.last_frame) continue;
      payload = reinterpret_cast<const uint8_t*>(key.tone.data()) +
                static_cast<size_t>(frame - key.first_frame) * kFrameBytes;
    }
  }
  std::string padded;
  if (!payload && frame >= audio_first_frame_ && frame < audio_first_frame_ + audio_frames_) {
    const size_t at = static_cast<size_t>(frame - audio_first_frame_) * kFrameBytes;
    padded = audio_.substr(at, kFrameBytes);
    padded.resize(kFrameBytes, static_cast<char>(RtpRecorder::kSilence));
    payload = reinterpret_cast<const uint8_t*>(padded.data());
  }
  if (payload) {
    SendRtp(audio_marker_, kPcmuPt, timestamp, payload, kFrameBytes);
    sent_.append(reinterpret_cast<const char*>(payload), kFrameBytes);
    audio_marker_ = false;
  }

  for (Key& key : keys_) {
    if (frame < key.first_frame || frame > key.last_frame || key.counted) continue;
    if (options_.dtmf == DtmfMethod::kRfc4733 && event_pt_ >= 0) {
      const uint32_t key_timestamp = timestamp_base_ + static_cast<uint32_t>(key.first_frame) * kSamplesPerFrame;
      for (const TelephoneEventPacket& packet : TelephoneEventPackets(key.press.key, options_.key_ms)) {
        if (packet.frame == frame - key.first_frame)
          SendRtp(packet.marker, event_pt_, key_timestamp, packet.payload.data(), packet.payload.size());
      }
    }
    if (frame == key.last_frame && options_.dtmf != DtmfMethod::kInfo &&
        (options_.dtmf == DtmfMethod::kInband || event_pt_ >= 0)) {
      key.counted = true;
      ++result_.keys_sent;
      Log(std::string{"key "} + key.press.key + " sent");
    }
  }
}

void CallerCall::SendRtp(bool marker, int pt, uint32_t timestamp, const uint8_t* payload, size_t size) {
  mbuf* packet = mbuf_alloc(RTP_HEADER_SIZE + size);
  if (!packet) return;
  packet->pos = packet->end = RTP_HEADER_SIZE;
  mbuf_write_mem(packet, payload, size);
  packet->pos = RTP_HEADER_SIZE;
  rtp_send(rtp_, &remote_, false, marker, static_cast<uint8_t>(pt), timestamp, packet);
  mem_deref(packet);
}

void CallerCall::SendInfoKeys(int elapsed_ms) {
  if (options_.dtmf != DtmfMethod::kInfo || !session_) return;
  for (Key& key : keys_) {
    if (key.info_sent || elapsed_ms < key.press.at_ms) continue;
    key.info_sent = true;
    mbuf* body = mbuf_alloc(64);
    mbuf_printf(body, "Signal=%c\r\nDuration=%d\r\n", key.press.key, options_.key_ms);
    body->pos = 0;
    sipsess_info(session_, "application/dtmf-relay", body, OnInfoResponse, &key);
    mem_deref(body);
    Log(std::string{"key "} + key.press.key + " sent by INFO");
  }
}

void CallerCall::HangUp() {
  if (state_ == State::kEnded) return;
  Release();  // a BYE, or a CANCEL while it rings
  End("caller");
}

void CallerCall::End(const char* by) {
  if (state_ == State::kEnded) return;
  if (state_ == State::kTalking) result_.ended = by;
  state_ = State::kEnded;
  result_.sent_bytes = sent_.size();
  result_.heard_bytes = heard_.Audio().size();
  Log(std::string{"ended by "} + by);
}

bool CallerCall::WriteFiles() {
  bool ok = true;
  if (!options_.record_path.empty()) ok &= WriteWhole(ForCall(options_.record_path, result_.number), heard_.Audio());
  if (!options_.sent_path.empty()) ok &= WriteWhole(ForCall(options_.sent_path, result_.number), sent_);
  return ok;
}

void CallerCall::Log(const std::string& text) const {
  if (options_.verbose) std::cerr << "call " << result_.number << ": " << text << "\n";
}

bool CallerCall::UseAnswer() {
  if (!sdp_media_rformat(media_, "PCMU")) {
    result_.failure = "the answer has no PCMU";
    return false;
  }
  sa_cpy(&remote_, sdp_media_raddr(media_));
  const sdp_format* events = sdp_media_rformat(media_, telev_rtpfmt);
  event_pt_ = events ? events->pt : -1;
  if (!events) Log("the answer has no telephone-event");
  media_ready_ = sa_isset(&remote_, SA_ALL);
  return true;
}

// --- libre handlers ---

int CallerCall::OnAnswer(const sip_msg* msg, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  if (int err = sdp_decode(call->sdp_, msg->mb, false)) return err;
  return call->UseAnswer() ? 0 : EPROTO;
}

int CallerCall::OnOffer(mbuf** descp, const sip_msg* msg, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  if (int err = sdp_decode(call->sdp_, msg->mb, true)) return err;
  if (!call->UseAnswer()) return EPROTO;
  return sdp_encode(descp, call->sdp_, false);
}

void CallerCall::OnProgress(const sip_msg* msg, void* arg) {
  static_cast<CallerCall*>(arg)->Log("progress " + std::to_string(msg->scode));
}

void CallerCall::OnEstablished(const sip_msg* msg, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  call->result_.answered = true;
  call->result_.status = msg ? msg->scode : 200;
  call->answered_ms_ = tmr_jiffies();
  call->state_ = State::kTalking;
  call->Log("answered");
}

void CallerCall::OnInfo(struct sip* stack, const sip_msg* msg, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  sip_reply(stack, msg, 200, "OK");
  std::string_view body{reinterpret_cast<const char*>(mbuf_buf(msg->mb)), mbuf_get_left(msg->mb)};
  if (msg_ctype_cmp(&msg->ctyp, "application", "dtmf-relay")) {
    size_t at = body.find("Signal=");
    if (at == std::string_view::npos || at + 7 >= body.size()) return;
    body.remove_prefix(at + 7);
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  } else if (!msg_ctype_cmp(&msg->ctyp, "application", "dtmf")) {
    return;
  }
  if (!body.empty() && TelephoneEventCode(static_cast<char>(std::toupper(body.front()))) >= 0)
    call->result_.heard_keys += static_cast<char>(std::toupper(body.front()));
}

void CallerCall::OnInfoResponse(int err, const sip_msg* msg, void* arg) {
  auto* key = static_cast<Key*>(arg);
  if (err || !msg || msg->scode < 200 || msg->scode >= 300 || key->counted) return;
  key->counted = true;
  ++key->call->result_.keys_sent;
}

void CallerCall::OnClose(int err, const sip_msg* msg, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  if (call->state_ == State::kRinging) {
    call->result_.status = msg ? msg->scode : 0;
    if (call->result_.failure.empty()) {
      call->result_.failure = msg ? std::to_string(msg->scode) + " " + std::string{ToView(msg->reason)}
                                  : std::string{std::strerror(err)};
    }
  }
  call->close_pending_ = true;
  call->End("far-end");
}

void CallerCall::OnRtp(const sa*, const rtp_header* hdr, mbuf* mb, void* arg) {
  auto* call = static_cast<CallerCall*>(arg);
  if (hdr->pt == kPcmuPt) {
    call->heard_.Add(hdr->ssrc, hdr->ts, mbuf_buf(mb), mbuf_get_left(mb));
    return;
  }
  // A key the far end sends: its first packet with the end bit.
  if (static_cast<int>(hdr->pt) != call->event_pt_ || mbuf_get_left(mb) < 4) return;
  const uint8_t* event = mbuf_buf(mb);
  const bool end = (event[1] & 0x80) != 0;
  if (!end || (call->heard_event_ && hdr->ts == call->last_event_timestamp_)) return;
  call->heard_event_ = true;
  call->last_event_timestamp_ = hdr->ts;
  if (event[0] < kKeyOrder.size()) call->result_.heard_keys += kKeyOrder[event[0]];
}

}  // namespace dk6::caller
