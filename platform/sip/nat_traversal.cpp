// The engine behind NAT: the public addresses of the SIP and RTP sockets
// learned by STUN and written into what we send, and in-dialog requests sent
// to where a NAT'ed caller's packets come from.
//
// libre does not hand out the SIP transport's socket, and the STUN answers
// for it arrive on it, so the engine finds it with a probe: an OPTIONS
// request sent to itself, whose message carries the socket.
#include <cerrno>
#include <cstring>

#include "platform/sip/sip_engine.h"
#include "platform/sip/sip_nat_rewrite.h"

namespace dk6::sip {
namespace {

// Above the STUN bindings' helper on the SIP socket.
constexpr int kNatHelperLayer = 100;
constexpr uint64_t kProbeRepeatMs = 1000;
constexpr uint64_t kStunDnsRetryMs = 60000;
// A request to a caller is retransmitted for up to 64 x T1 = 32 s after the
// call has ended (the BYE): its source is kept that long.
constexpr uint64_t kDialogSourceKeepMs = 40000;

// 500 ms between the first tries, four tries: a silent server shows after
// 5.5 s rather than libre's default 39.5 s.
constexpr struct stun_conf kStunConf = {500, 4, 4, 39500, 0};

std::string HostPortText(const struct sa& address) {
  char text[80] = "";
  (void)re_snprintf(text, sizeof text, "%J", &address);
  return text;
}

std::string AddressText(const struct sa& address) {
  char text[64] = "";
  sa_ntop(&address, text, sizeof text);
  return text;
}

std::string ErrorText(int err) { return err == ETIMEDOUT ? "no answer" : std::strerror(err); }

bool SendHelper(int*, struct sa* dst, struct mbuf* mb, void* arg) {
  static_cast<SipEngine*>(arg)->OnSipSend(dst, mb);
  return false;  // the socket sends it
}

void StunDnsHandler(int err, const struct dnshdr*, struct list* answers, struct list*, struct list*, void* arg) {
  static_cast<SipEngine*>(arg)->OnStunServerResolved(err, answers);
}

}  // namespace

void SipEngine::StartNat() {
  if (!use_nat_ && !stun_address_) return;
  if (stun_address_) {
    stun_conf_ = kStunConf;
    Log(kLogInfo, "STUN server " + stun_text_ + ": learning the public addresses of the SIP and RTP ports");
    ResolveStunServer();
  }
  SendProbe();
}

void SipEngine::ResolveStunServer() {
  struct sa address {};
  if (sa_set_str(&address, stun_address_->host.c_str(), stun_address_->port) == 0) {
    stun_server_ = address;
    stun_server_known_ = true;
    return;
  }
  const int err = dns_ ? dnsc_query(&stun_query_, dns_, stun_address_->host.c_str(), DNS_TYPE_A, DNS_CLASS_IN, true,
                                    StunDnsHandler, this)
                       : EDESTADDRREQ;
  if (err) OnStunServerResolved(err, nullptr);
}

void SipEngine::OnStunServerResolved(int err, struct list* answers) {
  const struct dnsrr* record = answers ? dns_rrlist_find(answers, nullptr, DNS_TYPE_A, DNS_CLASS_IN, true) : nullptr;
  if (err || !record) {
    Log(kLogWarning, "STUN server " + stun_text_ + " not found (" + (err ? ErrorText(err) : "no address") +
                         "): trying again in " + std::to_string(kStunDnsRetryMs / 1000) + " s");
    NoteStunSilence(err ? err : EDESTADDRREQ);
    tmr_start(
        &stun_dns_timer_, kStunDnsRetryMs, [](void* arg) { static_cast<SipEngine*>(arg)->ResolveStunServer(); },
        this);
    ScheduleNatWork();
    return;
  }
  sa_set_in(&stun_server_, record->rdata.a.addr, stun_address_->port);
  stun_server_known_ = true;
  Log(kLogInfo, "STUN server " + stun_text_ + " is " + HostPortText(stun_server_));
  if (sip_socket_) StartBinding(sip_binding_, sip_socket_, nullptr);
  for (auto& ch : channels_)
    if (ch->rtp) StartBinding(ch->rtp_binding, static_cast<struct udp_sock*>(rtp_sock(ch->rtp)), ch.get());
}

void SipEngine::SendProbe() {
  probe_due_ms_ = SteadyMs() + kProbeRepeatMs;
  if (++probes_sent_ == 3)
    Log(kLogWarning, "the SIP socket does not hear itself yet: the NAT settings wait for it");
  struct sa target = local_sip_;
  if (sa_is_any(&target)) sa_set_str(&target, "127.0.0.1", sa_port(&local_sip_));
  if (!probe_) {
    struct sa from = target;
    sa_set_port(&from, 0);
    if (udp_listen(&probe_, &from, nullptr, nullptr) != 0) return;
    probe_call_id_ = std::to_string(rand_u64()) + "@probe";
  }
  struct sa from {};
  udp_local_get(probe_, &from);
  const std::string self = HostPortText(from);
  const std::string text = "OPTIONS sip:" + HostPortText(target) + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self +
                           ";branch=z9hG4bK" + std::to_string(rand_u64()) + "\r\nFrom: <sip:probe@" + self +
                           ">;tag=1\r\nTo: <sip:" + HostPortText(target) + ">\r\nCall-ID: " + probe_call_id_ +
                           "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 0\r\nContent-Length: 0\r\n\r\n";
  if (struct mbuf* mb = TextBuffer(text)) {
    (void)udp_send(probe_, &target, mb);
    mem_deref(mb);
  }
}

bool SipEngine::OnSipProbe(const struct sip_msg* msg) {
  if (!probe_ || sip_socket_ || msg->tp != SIP_TRANSP_UDP || !msg->sock) return false;
  if (pl_strcmp(&msg->callid, probe_call_id_.c_str()) != 0) return false;
  struct sa from {};
  if (udp_local_get(probe_, &from) != 0 || sa_port(&from) != sa_port(&msg->src)) return false;
  sip_socket_ = static_cast<struct udp_sock*>(mem_ref(msg->sock));
  probe_ = static_cast<struct udp_sock*>(mem_deref(probe_));
  OnSipSocket();
  return true;  // no answer: the probe socket is gone
}

void SipEngine::OnSipSocket() {
  struct sa local {};
  udp_local_get(sip_socket_, &local);
  sip_local_text_ = HostPortText(local);
  if (const int err = udp_register_helper(&sip_helper_, sip_socket_, kNatHelperLayer, SendHelper, nullptr, this))
    Log(kLogError, "the NAT settings cannot work on the SIP socket: " + std::string{std::strerror(err)});
  if (stun_server_known_) StartBinding(sip_binding_, sip_socket_, nullptr);
}

void SipEngine::StartBinding(StunBinding& binding, struct udp_sock* socket, Channel* ch) {
  if (shutting_down_) return;
  const int err = binding.Start(socket, stun_server_, stun_conf_, kStunRefreshSeconds, [this, ch] {
    OnBindingResult(ch);
  });
  if (err) {
    Log(kLogError, (ch ? ChannelText(ch->index) + "RTP" : std::string{"SIP"}) +
                       ": no STUN binding: " + std::strerror(err));
    ScheduleNatWork();
  }
}

void SipEngine::OnBindingResult(Channel* ch) {
  const StunBinding& binding = ch ? ch->rtp_binding : sip_binding_;
  if (binding.state() == StunBinding::State::kMapped) {
    const std::string mapped = HostPortText(binding.mapping());
    if (!ch) {
      if (mapped != sip_public_text_)
        Log(kLogInfo, "STUN: the SIP address " + sip_local_text_ + " is " + mapped + " from outside");
      sip_public_text_ = mapped;
    } else {
      Log(kLogInfo, ChannelText(ch->index) + "STUN: RTP port " + std::to_string(ch->rtp_port) + " is " + mapped +
                        " from outside");
    }
    NoteStunAnswer();
  } else if (binding.state() == StunBinding::State::kFailed) {
    NoteStunSilence(binding.last_error());
  }
  // Not here: libre is still inside the binding's own handling.
  ScheduleNatWork();
}

void SipEngine::NoteStunAnswer() {
  if (stun_reach_ == StunReach::kSilent) Log(kLogInfo, "STUN server " + stun_text_ + " answers again");
  // The first answer after a silence: whoever still has no address asks now,
  // rather than at its next retry (or refresh, after a failure).
  if (stun_reach_ != StunReach::kAnswering) ask_again_ = true;
  stun_reach_ = StunReach::kAnswering;
}

void SipEngine::NoteStunSilence(int err) {
  if (stun_reach_ != StunReach::kSilent)
    Log(kLogWarning, "STUN server " + stun_text_ + " does not answer (" + ErrorText(err) + "): the local address " +
                         local_ip_ + " is advertised until it does; asking again every " +
                         std::to_string(kStunRefreshSeconds) + " s");
  stun_reach_ = StunReach::kSilent;
}

void SipEngine::ScheduleNatWork() {
  tmr_start(
      &nat_timer_, 0, [](void* arg) { static_cast<SipEngine*>(arg)->DoNatWork(); }, this);
}

void SipEngine::DoNatWork() {
  if (ask_again_ && stun_reach_ == StunReach::kAnswering) {
    if (!sip_binding_.has_mapping()) sip_binding_.AskNow();
    for (auto& ch : channels_)
      if (ch->rtp && !ch->rtp_binding.has_mapping()) ch->rtp_binding.AskNow();
  }
  ask_again_ = false;
  const uint64_t now = SteadyMs();
  ReleaseWaitingAnswers(now);
  MaybeStartRegistrations(now);
}

bool SipEngine::MappingsPending(const Channel& ch) const {
  if (!stun_address_ || stun_reach_ == StunReach::kSilent) return false;
  const auto pending = [](const StunBinding& binding) {
    return binding.state() == StunBinding::State::kIdle || binding.state() == StunBinding::State::kAsking;
  };
  return pending(sip_binding_) || (ch.rtp && pending(ch.rtp_binding));
}

void SipEngine::ReleaseWaitingAnswers(uint64_t now_ms) {
  for (auto& ch : channels_) {
    if (!ch->answer_waiting || ch->state != CallState::kOffered) continue;
    const bool pending = MappingsPending(*ch);
    if (pending && now_ms < ch->answer_due_ms) continue;
    if (pending)
      Log(kLogWarning, ChannelText(ch->index) + "no STUN answer within " + std::to_string(kStunAnswerWaitMs) +
                           " ms: the call goes on with the local address");
    SendAnswer(*ch);
  }
}

void SipEngine::MaybeStartRegistrations(uint64_t now_ms) {
  if (registrations_started_ || shutting_down_) return;
  const bool settled = !stun_address_ || stun_reach_ == StunReach::kSilent || sip_binding_.has_mapping() ||
                       sip_binding_.state() == StunBinding::State::kFailed;
  if (!settled && now_ms < registrations_due_ms_) return;
  registrations_started_ = true;
  StartRegistrations();
}

void SipEngine::CheckNat(uint64_t now_ms) {
  if ((use_nat_ || stun_address_) && !sip_socket_ && now_ms >= probe_due_ms_) SendProbe();
  ReleaseWaitingAnswers(now_ms);
  MaybeStartRegistrations(now_ms);
  std::erase_if(dialog_sources_, [&](const auto& entry) {
    return entry.second.ended_ms != 0 && now_ms - entry.second.ended_ms > kDialogSourceKeepMs;
  });
}

void SipEngine::RefreshLocalMedia(Channel& ch) {
  ch.local.address = local_ip_;
  ch.local.port = ch.rtp_port;
  if (ch.rtp_binding.has_mapping()) {
    ch.local.address = AddressText(ch.rtp_binding.mapping());
    ch.local.port = sa_port(&ch.rtp_binding.mapping());
  }
  if (!public_rtp_ip_.empty()) ch.local.address = public_rtp_ip_;  // the administrator knows best
}

void SipEngine::NoteDialogSource(Channel& ch, const struct sip_msg* msg) {
  if (!use_nat_) return;
  ch.call_id = std::string{msg->callid.p, msg->callid.l};
  DialogSource& entry = dialog_sources_[ch.call_id];
  const bool moved = entry.ended_ms == 0 && sa_isset(&entry.source, SA_ALL) && !sa_cmp(&entry.source, &msg->src, SA_ALL);
  if (!sa_isset(&entry.source, SA_ALL) || moved)
    Log(kLogInfo, ChannelText(ch.index) + "requests to the caller go to " + HostPortText(msg->src) +
                      ", where its messages come from");
  entry.source = msg->src;
  entry.ended_ms = 0;
}

void SipEngine::OnSipSend(struct sa* dst, struct mbuf* mb) {
  const std::string_view text{reinterpret_cast<const char*>(mbuf_buf(mb)), mbuf_get_left(mb)};
  if (use_nat_ && !dialog_sources_.empty()) {
    const auto source = dialog_sources_.find(RequestCallId(text));
    if (source != dialog_sources_.end()) *dst = source->second.source;
  }
  if (sip_public_text_.empty()) return;
  const auto rewritten = WithPublicAddress(text, sip_local_text_, sip_public_text_);
  if (!rewritten) return;
  // Rewritten in place: a retransmission of the same buffer is then right too.
  const size_t start = mb->pos;
  if (mbuf_write_mem(mb, reinterpret_cast<const uint8_t*>(rewritten->data()), rewritten->size()) == 0)
    mb->end = start + rewritten->size();
  mb->pos = start;
}

void SipEngine::CloseRtp(Channel& ch) {
  ch.rtp_binding.Stop();  // it holds the socket too
  ch.rtp = static_cast<struct rtp_sock*>(mem_deref(ch.rtp));
}

void SipEngine::StopStun() {
  tmr_cancel(&nat_timer_);
  tmr_cancel(&stun_dns_timer_);
  stun_query_ = static_cast<struct dns_query*>(mem_deref(stun_query_));
  sip_binding_.Stop();
  for (auto& ch : channels_) ch->rtp_binding.Stop();
  probe_ = static_cast<struct udp_sock*>(mem_deref(probe_));
}

void SipEngine::ReleaseSipSocket() {
  // The helper first: freeing the socket would free it behind our back.
  sip_helper_ = static_cast<struct udp_helper*>(mem_deref(sip_helper_));
  sip_socket_ = static_cast<struct udp_sock*>(mem_deref(sip_socket_));
}

}  // namespace dk6::sip
