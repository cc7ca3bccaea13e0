// The text side of SIP through a NAT: what we send names the SIP socket's
// public address (learned by STUN) rather than its local one, and requests
// are told apart by their Call-ID. Only what libre writes is rewritten: the
// Contact of every message and the top Via of requests (the top Via of a
// response is the peer's). The body (SDP) is never touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dk6::sip {

// The datagram with `mapped` in place of `local` ("host:port" both), or
// empty when nothing changes (no SIP text, or no header names `local`).
std::optional<std::string> WithPublicAddress(std::string_view datagram, std::string_view local,
                                             std::string_view mapped);

// The Call-ID of a SIP request; "" for a response or anything else.
std::string RequestCallId(std::string_view datagram);

}  // namespace dk6::sip
