// The sixteen telephone keys, in the event-code order of RFC 4733, and the
// key transitions the detectors report.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dk6::sip {

inline constexpr std::string_view kDtmfKeys = "0123456789*#ABCD";

// The key of a telephone-event code 0..15; empty for any other code.
inline std::optional<char> KeyOfEvent(int event) {
  if (event < 0 || event >= static_cast<int>(kDtmfKeys.size())) return std::nullopt;
  return kDtmfKeys[static_cast<size_t>(event)];
}

// The event code of a key ('a'..'d' count as 'A'..'D'); empty for other characters.
inline std::optional<int> EventOfKey(char key) {
  if (key >= 'a' && key <= 'd') key = static_cast<char>(key - 'a' + 'A');
  const size_t at = kDtmfKeys.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

}  // namespace dk6::sip

namespace dk6::sip {

// A key going down or up, at a tick of the control's millisecond clock.
struct KeyTransition {
  bool down = false;
  char key = 0;
  uint32_t ticks = 0;
};

}  // namespace dk6::sip
