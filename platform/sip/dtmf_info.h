// Keys carried in SIP INFO bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dk6::sip {

// How long a key sent by INFO lasts when the body gives no duration.
inline constexpr uint32_t kDefaultInfoKeyMs = 100;

struct InfoKey {
  char key = 0;
  uint32_t duration_ms = kDefaultInfoKeyMs;
};

// The key of an INFO body: "application/dtmf-relay" ("Signal=5" and
// "Duration=160" lines) or "application/dtmf" (the key alone). The signal
// may be the key's character or its event code 0..15. Empty for any other
// content type, or a body without one of the sixteen keys.
std::optional<InfoKey> ParseDtmfInfo(std::string_view content_type, std::string_view body);

// The "application/dtmf-relay" body for a key.
std::string DtmfRelayBody(char key, uint32_t duration_ms);

}  // namespace dk6::sip
