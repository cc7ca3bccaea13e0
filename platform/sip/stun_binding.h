// The public address of one UDP socket, as a STUN server sees it.
//
// A Binding request goes out at once and again every refresh interval; the
// repeats keep the NAT's mapping open as well. The handler hears of every
// new address and of every failure. Stack thread only; the handler must not
// stop the binding (it runs inside libre's handling of the answer).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sip/libre_api.h"

namespace dk6::sip {

// The binding's helper layer on its socket: lowest, so that it is the first
// to see what arrives and takes the server's answers out of the way.
inline constexpr int kStunHelperLayer = -100;

class StunBinding {
 public:
  enum class State {
    kIdle,    // not started
    kAsking,  // waiting for the first answer (again, after a failure)
    kMapped,  // the last request was answered
    kFailed,  // the last request was not
  };
  using Handler = std::function<void()>;

  StunBinding() = default;
  StunBinding(const StunBinding&) = delete;
  StunBinding& operator=(const StunBinding&) = delete;
  ~StunBinding() { Stop(); }

  // 0, or the error that keeps the binding from starting (it is then kFailed).
  int Start(struct udp_sock* socket, const struct sa& server, const struct stun_conf& conf, uint32_t refresh_seconds,
            Handler handler);
  void Stop();
  // Asks again at once, rather than at the next refresh.
  void AskNow();

  State state() const { return state_; }
  // The last address learned. It is kept through later failures: a lost
  // answer seldom means that the NAT has dropped the mapping.
  bool has_mapping() const { return has_mapping_; }
  const struct sa& mapping() const { return mapping_; }
  int last_error() const { return last_error_; }

 private:
  static void OnResult(int err, const struct sa* mapped, void* arg);

  struct stun_keepalive* keepalive_ = nullptr;
  uint32_t refresh_seconds_ = 0;
  State state_ = State::kIdle;
  bool has_mapping_ = false;
  struct sa mapping_ {};
  int last_error_ = 0;
  Handler handler_;
};

}  // namespace dk6::sip
