// The engine's SIP side: INVITE, ACK, re-INVITE, INFO, BYE and CANCEL.
#include <cerrno>
#include <cstring>

#include "platform/sip/caller_data.h"
#include "platform/sip/dtmf_info.h"
#include "platform/sip/sip_engine.h"

namespace dk6::sip {
namespace {

std::string Text(const struct pl& value) { return value.p ? std::string{value.p, value.l} : std::string{}; }

std::string AddressText(const struct sa* address) {
  char text[64] = "";
  sa_ntop(address, text, sizeof text);
  return text;
}

std::string Body(const struct sip_msg* msg) {
  return std::string{reinterpret_cast<const char*>(mbuf_buf(msg->mb)), mbuf_get_left(msg->mb)};
}

bool HasSdp(const struct sip_msg* msg) {
  return mbuf_get_left(msg->mb) > 0 && msg_ctype_cmp(&msg->ctyp, "application", "sdp");
}

Channel& Of(void* arg) { return *static_cast<Channel*>(arg); }

int OfferHandler(struct mbuf** descp, const struct sip_msg* msg, void* arg) {
  return Of(arg).engine->OnReinviteOffer(Of(arg), descp, msg);
}
int AnswerHandler(const struct sip_msg* msg, void* arg) { return Of(arg).engine->OnLateAnswer(Of(arg), msg); }
void EstablishedHandler(const struct sip_msg*, void* arg) { Of(arg).engine->OnEstablished(Of(arg)); }
void InfoHandler(struct sip*, const struct sip_msg* msg, void* arg) { Of(arg).engine->OnInfo(Of(arg), msg); }
void CloseHandler(int err, const struct sip_msg* msg, void* arg) { Of(arg).engine->OnSessionClosed(Of(arg), err, msg); }

}  // namespace

struct mbuf* SipEngine::TextBuffer(const std::string& text) {
  struct mbuf* mb = mbuf_alloc(text.size() + 1);
  if (!mb) return nullptr;
  if (mbuf_write_mem(mb, reinterpret_cast<const uint8_t*>(text.data()), text.size()) != 0)
    return static_cast<struct mbuf*>(mem_deref(mb));
  mb->pos = 0;
  return mb;
}

std::string SipEngine::LocalDescriptionFor(Channel& ch) {
  ch.local.version++;
  RefreshLocalMedia(ch);
  if (ch.offer) {
    const auto choice = ChooseFromOffer(*ch.offer, codec_preference_);
    SetAudio(ch, *choice);
    const std::string answer = WriteAnswer(*ch.offer, *choice, ch.local);
    ch.offer.reset();
    return answer;
  }
  return WriteOffer(codec_preference_, ch.local);
}

void SipEngine::SetAudio(Channel& ch, const AudioChoice& choice) {
  if (!ch.codec || ch.codec->codec() != choice.codec) ch.codec = std::make_unique<AudioCodecState>(choice.codec);
  ch.audio = choice;
  ch.remote_latched = false;
  ch.remote_known = sa_set_str(&ch.remote, choice.remote_address.c_str(), choice.remote_port) == 0 &&
                    !sa_is_any(&ch.remote) && choice.remote_port != 0;
  Log(kLogInfo,
      ChannelText(ch.index) + CodecName(choice.codec) + "/" + std::to_string(choice.payload_type) +
          (choice.telephone_event_pt >= 0 ? " with telephone-event/" + std::to_string(choice.telephone_event_pt)
                                          : std::string{" without telephone-event"}) +
          ", peer media " + choice.remote_address + ":" + std::to_string(choice.remote_port));
}

void SipEngine::OnInvite(const struct sip_msg* msg) {
  if (shutting_down_) {
    (void)sip_treply(nullptr, sip_, msg, 503, "Service Unavailable");
    return;
  }
  std::optional<SdpDescription> offer;
  if (mbuf_get_left(msg->mb) > 0) {
    if (!HasSdp(msg)) {
      (void)sip_treply(nullptr, sip_, msg, 415, "Unsupported Media Type");
      return;
    }
    offer = ParseSdp(Body(msg));
    if (!offer || !ChooseFromOffer(*offer, codec_preference_)) {
      Log(kLogWarning, "INVITE from " + UriText(Text(msg->from.auri)) + " refused: no common audio codec");
      (void)sip_treply(nullptr, sip_, msg, 488, "Not Acceptable Here");
      return;
    }
  }
  uint16_t refusal = 486;
  Channel* ch = AllocateChannel(refusal);
  if (!ch) {
    Log(kLogWarning, "INVITE from " + UriText(Text(msg->from.auri)) + " refused with " + std::to_string(refusal) +
                         (refusal == 503 ? ": no RTP port" : ": no free channel"));
    (void)sip_treply(nullptr, sip_, msg, refusal, refusal == 503 ? "Service Unavailable" : "Busy Here");
    return;
  }
  const int err = sipsess_accept(&ch->session, sessions_, msg, 180, "Ringing", "dk6", "application/sdp", nullptr,
                                 nullptr, nullptr, false, OfferHandler, AnswerHandler, EstablishedHandler, InfoHandler,
                                 nullptr, CloseHandler, ch, nullptr);
  if (err) {
    Log(kLogError, ChannelText(ch->index) + "cannot take the call: " + std::strerror(err));
    CloseRtp(*ch);
    (void)sip_treply(nullptr, sip_, msg, 500, "Server Internal Error");
    return;
  }
  ch->state = CallState::kOffered;
  ch->offer = std::move(offer);
  ch->local = LocalMedia{local_ip_, ch->rtp_port, rand_u32() & 0x7FFFFFFF, 0};
  NoteDialogSource(*ch, msg);
  CallOfferedEvent event{ch->index,
                         UriText(Text(msg->from.auri)),
                         UriText(Text(msg->to.auri)),
                         UriText(Text(msg->ruri)),
                         Text(msg->via.sentby),
                         AddressText(&msg->src),
                         sa_port(&msg->src)};
  Log(kLogInfo, ChannelText(ch->index) + "offered: from " + event.caller + " to " + event.callee + " (" +
                    event.dest_addr + ") via " + event.via_addr + " at " + event.ip_addr + ":" +
                    std::to_string(event.ip_port));
  queue_.Push(std::move(event));
}

void SipEngine::OnEstablished(Channel& ch) {
  if (!ch.audio) {  // a late offer answered without a usable codec
    Log(kLogError, ChannelText(ch.index) + "no audio agreed; hanging up");
    HangUp(ch.index);
    return;
  }
  ch.state = CallState::kConnected;
  StartMedia(ch);
  Log(kLogInfo, ChannelText(ch.index) + "connected");
  queue_.Push(CallConnectedEvent{ch.index});
}

int SipEngine::OnReinviteOffer(Channel& ch, struct mbuf** answer, const struct sip_msg* msg) {
  ch.local.version++;
  RefreshLocalMedia(ch);
  NoteDialogSource(ch, msg);
  std::string text;
  if (HasSdp(msg)) {
    const auto offer = ParseSdp(Body(msg));
    const auto choice = offer ? ChooseFromOffer(*offer, codec_preference_) : std::nullopt;
    if (!choice) return EPROTO;
    SetAudio(ch, *choice);
    text = WriteAnswer(*offer, *choice, ch.local);
  } else {
    text = WriteOffer(codec_preference_, ch.local);
  }
  *answer = TextBuffer(text);
  return *answer ? 0 : ENOMEM;
}

int SipEngine::OnLateAnswer(Channel& ch, const struct sip_msg* msg) {
  const auto answer = HasSdp(msg) ? ParseSdp(Body(msg)) : std::nullopt;
  const auto choice = answer ? ChooseFromAnswer(*answer) : std::nullopt;
  if (!choice) {
    Log(kLogError, ChannelText(ch.index) + "the caller's answer has no usable audio");
    return EPROTO;
  }
  SetAudio(ch, *choice);
  return 0;
}

void SipEngine::OnInfo(Channel& ch, const struct sip_msg* msg) {
  const std::string type = Text(msg->ctyp.type) + "/" + Text(msg->ctyp.subtype);
  const auto key = ParseDtmfInfo(type, Body(msg));
  if (!key) {
    Log(kLogWarning, ChannelText(ch.index) + "INFO with " + type + " ignored");
    (void)sip_reply(sip_, msg, 415, "Unsupported Media Type");
    return;
  }
  (void)sip_reply(sip_, msg, 200, "OK");
  if (ch.state != CallState::kConnected && ch.state != CallState::kAnswered) return;
  ch.explicit_keys_seen = true;
  const uint32_t now = static_cast<uint32_t>(SteadyMs());
  QueueKeys(ch, {{true, key->key, now}, {false, key->key, now + key->duration_ms}});
}

void SipEngine::OnSessionClosed(Channel& ch, int err, const struct sip_msg* msg) {
  std::string why = err == ECONNRESET ? "caller hung up" : err ? std::strerror(err) : "closed";
  if (msg) why += " (" + std::to_string(msg->scode) + ")";
  // libre is still inside the session's own handler: it is freed on the next tick.
  closed_sessions_.push_back(ch.session);
  ch.session = nullptr;
  EndCall(ch, why.c_str());
}

}  // namespace dk6::sip
