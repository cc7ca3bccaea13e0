#include "platform/sip/dtmf_info.h"

#include <algorithm>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"
#include "platform/sip/dtmf_keys.h"

namespace dk6::sip {
namespace {

constexpr uint32_t kLongestKeyMs = 10'000;

std::optional<char> SignalKey(std::string_view signal) {
  signal = TrimView(signal);
  if (signal.size() == 1) {
    if (const auto event = EventOfKey(signal[0])) return KeyOfEvent(*event);
  }
  const std::optional<int32_t> code = StrToIntDelphi(signal);
  if (!code) return std::nullopt;
  return KeyOfEvent(*code);
}

}  // namespace

std::optional<InfoKey> ParseDtmfInfo(std::string_view content_type, std::string_view body) {
  const std::string type = UpperText(TrimView(content_type.substr(0, content_type.find(';'))));
  if (type == "APPLICATION/DTMF") {
    const auto key = SignalKey(body);
    if (!key) return std::nullopt;
    return InfoKey{*key, kDefaultInfoKeyMs};
  }
  if (type != "APPLICATION/DTMF-RELAY") return std::nullopt;
  std::optional<char> key;
  uint32_t duration = kDefaultInfoKeyMs;
  while (!body.empty()) {
    const size_t end = body.find_first_of("\r\n");
    const std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = UpperText(TrimView(line.substr(0, equals)));
    const std::string_view value = line.substr(equals + 1);
    if (name == "SIGNAL") {
      key = SignalKey(value);
    } else if (name == "DURATION") {
      const std::optional<int32_t> ms = StrToIntDelphi(TrimView(value));
      if (ms) duration = static_cast<uint32_t>(std::clamp<int32_t>(*ms, 0, static_cast<int32_t>(kLongestKeyMs)));
    }
  }
  if (!key) return std::nullopt;
  return InfoKey{*key, duration};
}

std::string DtmfRelayBody(char key, uint32_t duration_ms) {
  return "Signal=" + std::string(1, key) + "\r\nDuration=" + std::to_string(duration_ms) + "\r\n";
}

}  // namespace dk6::sip
