// The STUN server setting ("gtsrv.sip.stun.server"): "host" or "host:port",
// an IPv6 address bare or as "[address]:port".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dk6::sip {

inline constexpr uint16_t kDefaultStunPort = 3478;

struct StunServerAddress {
  std::string host;  // a name or an address, without brackets
  uint16_t port = kDefaultStunPort;
};

// Empty when the text is empty or not of that form (no host, a port that is
// not 1..65535).
std::optional<StunServerAddress> ParseStunServer(std::string_view text);

}  // namespace dk6::sip
