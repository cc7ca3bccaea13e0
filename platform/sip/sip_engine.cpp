#include "platform/sip/sip_engine.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/os/host.h"
#include "platform/sip/dtmf_keys.h"
#include "platform/sip/refusals.h"

namespace dk6::sip {
namespace {

constexpr uint32_t kHashSize = 64;

void SipExitHandler(void* arg) { static_cast<SipEngine*>(arg)->OnSipExit(); }
void ShutdownTimerHandler(void* arg) { static_cast<SipEngine*>(arg)->OnShutdownTimeout(); }

// True when a registrar is given by name rather than by address.
bool NeedsDns(const std::vector<RegistrationAccount>& accounts) {
  for (const RegistrationAccount& account : accounts) {
    const std::string uri = account.RegistrarUri();
    std::string host = uri.substr(uri.find(':') + 1);
    host = host.substr(0, host.find_first_of(":;>"));
    struct sa address {};
    if (sa_set_str(&address, host.c_str(), 0) != 0) return true;
  }
  return false;
}

}  // namespace

std::string ChannelText(int chan) { return "Chan " + std::to_string(chan) + ": "; }

uint64_t SteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

SipEngine::SipEngine(SipSettings settings, ControlLog& log, EventQueue& queue, std::atomic<SipEvents*>& events,
                     std::vector<bool> enabled)
    : settings_(std::move(settings)), log_(log), queue_(queue), events_(events) {
  codec_preference_ = settings_.CodecPreference();
  dtmf_method_ = settings_.DtmfMethod();
  rtp_events_ = settings_.RtpPacketEvents();
  no_audio_ms_ = static_cast<uint64_t>(settings_.NoAudioMs());
  use_nat_ = settings_.UseNatAddress();
  const int count = settings_.ChannelCount();
  const uint32_t start = settings_.RtpStart();
  const uint32_t end = settings_.RtpEnd();
  for (int i = 0; i < count; ++i) {
    auto ch = std::make_unique<Channel>();
    ch->engine = this;
    ch->index = i;
    const uint32_t port = start + 2u * static_cast<uint32_t>(i);
    ch->rtp_port = port + 1 <= end ? static_cast<uint16_t>(port) : 0;
    ch->enabled = static_cast<size_t>(i) >= enabled.size() || enabled[static_cast<size_t>(i)];
    channels_.push_back(std::move(ch));
  }
  tmr_init(&tick_timer_);
  tmr_init(&shutdown_timer_);
  tmr_init(&nat_timer_);
  tmr_init(&stun_dns_timer_);
}

SipEngine::~SipEngine() = default;

bool SipEngine::Start() {
  local_ip_ = settings_.SipAddress();
  if (local_ip_.empty()) local_ip_ = os::FirstNonLoopbackIPv4();
  if (local_ip_.empty()) local_ip_ = "127.0.0.1";
  public_rtp_ip_ = settings_.PublicRtpAddress();
  if (sa_set_str(&local_sip_, local_ip_.c_str(), settings_.SipPort()) != 0) {
    Log(kLogError, "StartServer failed: bad SIP address " + local_ip_);
    return false;
  }
  stun_text_ = settings_.StunServer();
  if (!stun_text_.empty()) {
    stun_address_ = ParseStunServer(stun_text_);
    if (!stun_address_) Log(kLogError, "gtsrv.sip.stun.server \"" + stun_text_ + "\" is not host or host:port: STUN is off");
  }
  struct sa stun_literal {};
  const bool stun_by_name =
      stun_address_ && sa_set_str(&stun_literal, stun_address_->host.c_str(), stun_address_->port) != 0;
  int err = 0;
  if (NeedsDns(settings_.Registrations()) || stun_by_name) {
    struct sa servers[4];
    uint32_t count = 4;
    char domain[64] = "";
    if (dns_srv_get(domain, sizeof domain, servers, &count) == 0 && count > 0)
      err = dnsc_alloc(&dns_, nullptr, servers, count);
    if (err || !dns_) Log(kLogWarning, "no DNS client: registrars and the STUN server must be given by address");
  }
  err = sip_alloc(&sip_, dns_, kHashSize, kHashSize, kHashSize, "dk6 SIP control", SipExitHandler, this);
  if (!err) err = sip_transp_add(sip_, SIP_TRANSP_UDP, &local_sip_);
  if (err) {
    Log(kLogError, "StartServer failed: cannot listen on " + local_ip_ + ":" + std::to_string(settings_.SipPort()) +
                       " (" + std::strerror(err) + ")");
    return false;
  }
  err = sipsess_listen(
      &sessions_, sip_, kHashSize,
      [](const struct sip_msg* msg, void* arg) { static_cast<SipEngine*>(arg)->OnInvite(msg); }, this);
  if (!err)
    err = sip_listen(
        &options_, sip_, true,
        [](const struct sip_msg* msg, void* arg) -> bool {
          if (static_cast<SipEngine*>(arg)->OnSipProbe(msg)) return true;
          if (pl_strcmp(&msg->met, "OPTIONS")) return false;
          (void)sip_treplyf(nullptr, nullptr, static_cast<SipEngine*>(arg)->sip_, msg, false, 200, "OK",
                            "Allow: INVITE, ACK, BYE, CANCEL, OPTIONS, INFO\r\nContent-Length: 0\r\n\r\n");
          return true;
        },
        this);
  if (!err && !(tx_buffer_ = mbuf_alloc(512))) err = ENOMEM;
  if (err) {
    Log(kLogError, std::string{"StartServer failed: "} + std::strerror(err));
    return false;
  }
  Log(kLogInfo, "listening on " + local_ip_ + ":" + std::to_string(settings_.SipPort()) + " with " +
                    std::to_string(channels_.size()) + " channels, RTP " + std::to_string(settings_.RtpStart()) + "-" +
                    std::to_string(settings_.RtpEnd()));
  StartNat();
  // With STUN the registrars should get the public address at once: the
  // registrations wait (a little) for it.
  registrations_started_ = false;
  registrations_due_ms_ = SteadyMs() + kStunRegistrationWaitMs;
  MaybeStartRegistrations(SteadyMs());
  tick_origin_ms_ = SteadyMs();
  frames_done_ = 0;
  tmr_start(
      &tick_timer_, 20, [](void* arg) { static_cast<SipEngine*>(arg)->OnTick(); }, this);
  return true;
}

Channel* SipEngine::Checked(int chan) {
  if (chan < 0 || chan >= ChannelCount()) {
    Log(kLogError, ChannelText(chan) + "no such channel");
    queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_INVALID});
    return nullptr;
  }
  return channels_[static_cast<size_t>(chan)].get();
}

void SipEngine::Answer(int chan) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  if (ch->state == CallState::kAnswered || ch->state == CallState::kConnected) return;
  if (ch->state != CallState::kOffered) {
    queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_NOT_IN_OFFERED});
    return;
  }
  if (ch->answer_waiting) return;
  if (MappingsPending(*ch)) {
    // The answer names our public addresses; STUN usually tells them within
    // a round trip, and the wait is bounded (see CheckNat).
    ch->answer_waiting = true;
    ch->answer_due_ms = SteadyMs() + kStunAnswerWaitMs;
    Log(kLogDebug, ChannelText(chan) + "the answer waits for STUN");
    return;
  }
  SendAnswer(*ch);
}

void SipEngine::SendAnswer(Channel& ch) {
  ch.answer_waiting = false;
  const std::string description = LocalDescriptionFor(ch);
  struct mbuf* mb = TextBuffer(description);
  const int err = mb ? sipsess_answer(ch.session, 200, "OK", mb, nullptr) : ENOMEM;
  mem_deref(mb);
  if (err) {
    Log(kLogError, ChannelText(ch.index) + "answer failed: " + std::strerror(err));
    queue_.Push(ErrorEvent{ch.index, GT_ERR_ANSWER_CALL_FAILED});
    ch.session = static_cast<struct sipsess*>(mem_deref(ch.session));
    EndCall(ch, "answer failed");
    return;
  }
  ch.state = CallState::kAnswered;
  Log(kLogInfo, ChannelText(ch.index) + "answered with media at " + ch.local.address + ":" +
                    std::to_string(ch.local.port));
}

void SipEngine::HangUp(int chan) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  switch (ch->state) {
    case CallState::kIdle:
      queue_.Push(ErrorEvent{chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED});
      return;
    case CallState::kOffered:
      (void)sipsess_reject(ch->session, 486, "Busy Here", nullptr);
      ch->session = static_cast<struct sipsess*>(mem_deref(ch->session));
      EndCall(*ch, "rejected");
      return;
    case CallState::kAnswered:
    case CallState::kConnected:
      // libre sends BYE now, or after the ACK of a call still being answered.
      ch->session = static_cast<struct sipsess*>(mem_deref(ch->session));
      EndCall(*ch, "hung up");
      return;
  }
}

void SipEngine::StopAudio(int chan) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  StopPlay(*ch, true);
  StopRecord(*ch, true);
}

void SipEngine::PlayFile(int chan, const std::string& path, int32_t offset) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  if (ch->state != CallState::kConnected) {
    ReportPlayRefused(queue_, chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
    return;
  }
  queue_.DropAudioIdle(chan, kResPlay);
  StopPlay(*ch, false);
  if (const int err = ch->player.Open(path, offset)) {
    Log(kLogError, ChannelText(chan) + "cannot play " + path + ": " + std::strerror(err));
    ReportPlayRefused(queue_, chan,
                      err == ENOENT || err == ENOTDIR ? GT_ERR_INVALID_FILE_NAME : GT_ERR_PLAY_AUDIO_FAILED);
    return;
  }
  if (ch->player.at_end()) {
    ch->player.Close();
    queue_.Push(AudioStatusEvent{chan, kResPlay, kAudioIdle, 0});
    return;
  }
  Log(kLogInfo, ChannelText(chan) + "play " + path + " from " + std::to_string(offset));
}

void SipEngine::RecordFile(int chan, const std::string& path, int32_t offset) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  if (ch->state != CallState::kConnected) {
    ReportRecordRefused(queue_, chan, GT_ERR_CHANNEL_NOT_IN_CONNECTED);
    return;
  }
  queue_.DropAudioIdle(chan, kResRecord);
  StopRecord(*ch, false);
  if (const int err = ch->recorder.Open(path, offset)) {
    Log(kLogError, ChannelText(chan) + "cannot record " + path + ": " + std::strerror(err));
    ReportRecordRefused(queue_, chan,
                        err == ENOENT || err == ENOTDIR ? GT_ERR_INVALID_FILE_NAME : GT_ERR_RECORD_AUDIO_FAILED);
    return;
  }
  Log(kLogInfo, ChannelText(chan) + "record " + path + " from " + std::to_string(offset));
}

void SipEngine::SendDtmf(int chan, std::string_view digits) {
  Channel* ch = Checked(chan);
  if (!ch) return;
  if (ch->state != CallState::kConnected) {
    ReportDtmfRefused(queue_, chan, std::string{digits});
    return;
  }
  DtmfSendJob job;
  job.text = std::string{digits};
  for (char c : digits)
    if (const auto event = EventOfKey(c)) job.keys += *KeyOfEvent(*event);
  job.method = dtmf_method_;
  if (job.method == kDtmfRtpEvents && ch->audio->telephone_event_pt < 0) {
    Log(kLogWarning, ChannelText(chan) + "no telephone-event with the caller: keys go as tones");
    job.method = kDtmfInband;
  }
  ch->dtmf_jobs.push_back(std::move(job));
}

void SipEngine::SetChannelEnabled(int chan, bool enabled) {
  Channel* ch = Checked(chan);
  if (ch) ch->enabled = enabled;
}

void SipEngine::StopPlay(Channel& ch, bool report) {
  if (!ch.player.active()) return;
  const int64_t sent = ch.player.Close();
  if (report) queue_.Push(AudioStatusEvent{ch.index, kResPlay, kAudioIdle, static_cast<int32_t>(sent)});
}

void SipEngine::StopRecord(Channel& ch, bool report) {
  if (!ch.recorder.active()) return;
  const int64_t written = ch.recorder.bytes_written();
  if (const int err = ch.recorder.Close())
    Log(kLogError, ChannelText(ch.index) + "closing the recording failed: " + std::strerror(err));
  if (report) queue_.Push(AudioStatusEvent{ch.index, kResRecord, kAudioIdle, static_cast<int32_t>(written)});
}

void SipEngine::FinishDtmfJobs(Channel& ch, int reason) {
  for (const DtmfSendJob& job : ch.dtmf_jobs) queue_.Push(DtmfDoneEvent{ch.index, reason, job.text});
  ch.dtmf_jobs.clear();
}

void SipEngine::EndCall(Channel& ch, const char* why) {
  Log(kLogInfo, ChannelText(ch.index) + "idle (" + why + ")");
  // The call's end comes first, so that the user sees the line gone before
  // the ends of the plays and recordings it cut short.
  queue_.Push(CallIdleEvent{ch.index});
  StopPlay(ch, true);
  StopRecord(ch, true);
  FinishDtmfJobs(ch, kDtmfDoneCutShort);
  CloseRtp(ch);
  if (auto source = dialog_sources_.find(ch.call_id); source != dialog_sources_.end())
    source->second.ended_ms = SteadyMs();  // BYE retransmissions still need it for a while
  ch.call_id.clear();
  ch.answer_waiting = false;
  ch.state = CallState::kIdle;
  ch.offer.reset();
  ch.audio.reset();
  ch.codec.reset();
  ch.remote_known = ch.remote_latched = false;
  ch.event_sender = TelephoneEventSender{};
  ch.tone_sender.Clear();
  ch.event_receiver = TelephoneEventReceiver{};
  ch.tone_detector.reset();
  ch.explicit_keys_seen = false;
  ch.media_clock_set = false;
  ch.dropped_packets = 0;
}

Channel* SipEngine::AllocateChannel(uint16_t& refusal) {
  refusal = 486;
  const size_t count = channels_.size();
  for (size_t k = 0; k < count; ++k) {
    Channel& ch = *channels_[(next_channel_ + k) % count];
    if (!ch.enabled || ch.state != CallState::kIdle) continue;
    if (ch.rtp_port == 0) {
      refusal = 503;
      continue;
    }
    struct sa address = local_sip_;
    sa_set_port(&address, 0);
    const int err = rtp_listen(
        &ch.rtp, IPPROTO_UDP, &address, ch.rtp_port, static_cast<uint16_t>(ch.rtp_port + 2), true,
        [](const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg) {
          auto* channel = static_cast<Channel*>(arg);
          channel->engine->OnRtp(*channel, src, hdr, mb);
        },
        nullptr, &ch);
    if (err) {
      Log(kLogWarning,
          ChannelText(ch.index) + "RTP port " + std::to_string(ch.rtp_port) + " unavailable: " + std::strerror(err));
      refusal = 503;
      continue;
    }
    next_channel_ = (static_cast<size_t>(ch.index) + 1) % count;
    if (stun_server_known_) StartBinding(ch.rtp_binding, static_cast<struct udp_sock*>(rtp_sock(ch.rtp)), &ch);
    return &ch;
  }
  return nullptr;
}

void SipEngine::BeginShutdown(std::function<void()> done) {
  shutdown_done_ = std::move(done);
  shutting_down_ = true;
  for (auto& ch : channels_)
    if (ch->state != CallState::kIdle) HangUp(ch->index);
  registrations_.clear();  // unregisters what is registered
  registrations_started_ = true;
  StopStun();
  tmr_cancel(&tick_timer_);
  for (struct sipsess* session : closed_sessions_) mem_deref(session);
  closed_sessions_.clear();
  sip_closing_ = true;
  sip_close(sip_, false);  // the exit handler runs once BYE and un-REGISTER are answered
  if (!sip_exited_) tmr_start(&shutdown_timer_, kShutdownWaitMs, ShutdownTimerHandler, this);
}

void SipEngine::OnSipExit() {
  sip_exited_ = true;
  tmr_cancel(&shutdown_timer_);
  if (shutdown_done_) shutdown_done_();
}

void SipEngine::OnShutdownTimeout() {
  Log(kLogWarning, "stop: no answer to BYE or un-REGISTER in time; closing anyway");
  sip_close(sip_, true);
  if (!sip_exited_ && shutdown_done_) shutdown_done_();
}

void SipEngine::Finish() {
  tmr_cancel(&tick_timer_);
  tmr_cancel(&shutdown_timer_);
  registrations_.clear();
  StopStun();
  for (auto& ch : channels_) {
    if (ch->session) ch->session = static_cast<struct sipsess*>(mem_deref(ch->session));
    CloseRtp(*ch);
    ch->player.Close();
    ch->recorder.Close();
  }
  for (struct sipsess* session : closed_sessions_) mem_deref(session);
  closed_sessions_.clear();
  shutdown_done_ = nullptr;
  // Sessions still waiting for an ACK or a BYE answer go with the socket.
  sessions_ = static_cast<struct sipsess_sock*>(mem_deref(sessions_));
  options_ = static_cast<struct sip_lsnr*>(mem_deref(options_));
  if (sip_ && !sip_closing_) {
    sip_close(sip_, true);
    sip_ = static_cast<struct sip*>(mem_deref(sip_));
  } else if (sip_ && sip_exited_) {
    sip_ = static_cast<struct sip*>(mem_deref(sip_));
  }
  ReleaseSipSocket();
  tx_buffer_ = static_cast<struct mbuf*>(mem_deref(tx_buffer_));
  dns_ = static_cast<struct dnsc*>(mem_deref(dns_));
}

}  // namespace dk6::sip
