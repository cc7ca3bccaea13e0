#include "platform/sip/stun_binding.h"

#include <cerrno>

namespace dk6::sip {

int StunBinding::Start(struct udp_sock* socket, const struct sa& server, const struct stun_conf& conf,
                       uint32_t refresh_seconds, Handler handler) {
  Stop();
  handler_ = std::move(handler);
  refresh_seconds_ = refresh_seconds;
  struct stun_conf settings = conf;  // libre copies it, but wants it writable
  const int err = socket ? stun_keepalive_alloc(&keepalive_, IPPROTO_UDP, socket, kStunHelperLayer, &server,
                                                &settings, &StunBinding::OnResult, this)
                         : EINVAL;
  if (err) {
    state_ = State::kFailed;
    last_error_ = err;
    return err;
  }
  state_ = State::kAsking;
  stun_keepalive_enable(keepalive_, refresh_seconds_);
  return 0;
}

void StunBinding::Stop() {
  keepalive_ = static_cast<struct stun_keepalive*>(mem_deref(keepalive_));
  state_ = State::kIdle;
  has_mapping_ = false;
  last_error_ = 0;
}

void StunBinding::AskNow() {
  if (!keepalive_) return;
  if (!has_mapping_) state_ = State::kAsking;
  stun_keepalive_enable(keepalive_, refresh_seconds_);
}

void StunBinding::OnResult(int err, const struct sa* mapped, void* arg) {
  auto* self = static_cast<StunBinding*>(arg);
  if (err || !mapped) {
    self->state_ = State::kFailed;
    self->last_error_ = err ? err : EPROTO;
  } else {
    self->state_ = State::kMapped;
    self->has_mapping_ = true;
    self->mapping_ = *mapped;
    self->last_error_ = 0;
  }
  if (self->handler_) self->handler_();
}

}  // namespace dk6::sip
