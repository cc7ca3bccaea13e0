#include "platform/sip/stun_server_address.h"

#include <algorithm>

#include "foundation/util/text.h"

namespace dk6::sip {
namespace {

std::optional<uint16_t> Port(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool UsableHost(std::string_view host) {
  return !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '[' || c == ']' || c == '/' || c == '@' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

std::optional<StunServerAddress> ParseStunServer(std::string_view text) {
  text = TrimView(text);
  StunServerAddress address;
  std::string_view host;
  std::string_view port;
  bool has_port = false;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      has_port = true;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    has_port = true;
  } else {
    host = text;  // a name, an IPv4 address or a bare IPv6 address
  }
  if (!UsableHost(host)) return std::nullopt;
  address.host = std::string{host};
  if (has_port) {
    const auto number = Port(port);
    if (!number) return std::nullopt;
    address.port = *number;
  }
  return address;
}

}  // namespace dk6::sip
