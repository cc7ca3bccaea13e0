#include "platform/sip/sip_nat_rewrite.h"

#include <vector>

#include "foundation/util/text.h"
#include "platform/os/name_match.h"

namespace dk6::sip {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct SipText {
  bool request = false;
  std::string_view first_line;
  std::vector<std::string_view> headers;  // each without its line end
  size_t headers_end = 0;                 // where the blank line starts
};

// Requests start with a method (upper-case letters), responses with the
// version; anything else (STUN, keep-alives) is not for us.
std::optional<SipText> Split(std::string_view datagram) {
  if (datagram.empty() || datagram.front() < 'A' || datagram.front() > 'Z') return std::nullopt;
  const size_t first_end = datagram.find(kLineEnd);
  const size_t blank = datagram.find("\r\n\r\n");
  if (first_end == std::string_view::npos || blank == std::string_view::npos) return std::nullopt;
  SipText text;
  text.first_line = datagram.substr(0, first_end);
  const bool response = text.first_line.rfind("SIP/2.0 ", 0) == 0;
  const bool request = text.first_line.size() > 8 && text.first_line.substr(text.first_line.size() - 8) == " SIP/2.0";
  if (!response && !request) return std::nullopt;
  text.request = request && !response;
  text.headers_end = blank;
  for (size_t at = first_end + kLineEnd.size(); at < blank;) {
    const size_t end = datagram.find(kLineEnd, at);
    text.headers.push_back(datagram.substr(at, end - at));
    at = end + kLineEnd.size();
  }
  return text;
}

std::string_view HeaderName(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view{} : TrimView(line.substr(0, colon));
}

std::string_view HeaderValue(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view{} : TrimView(line.substr(colon + 1));
}

// True when the host:port at `at` ends there, rather than going on into a
// longer port number ("5060" inside "50600").
bool WholeAt(std::string_view line, size_t at, size_t length) {
  const size_t end = at + length;
  if (end == line.size()) return true;
  const char next = line[end];
  return next == ';' || next == '>' || next == ',' || next == ' ' || next == '\t';
}

// Replaces `local` wherever it follows one of `before` as a whole host:port;
// all of them when `all`, else the first.
bool ReplaceHostPort(std::string& line, std::string_view before, std::string_view local, std::string_view mapped,
                     bool all) {
  bool changed = false;
  size_t at = 0;
  while ((at = line.find(local, at)) != std::string::npos) {
    const bool after_marker = at > 0 && before.find(line[at - 1]) != std::string_view::npos;
    if (after_marker && WholeAt(line, at, local.size())) {
      line.replace(at, local.size(), mapped);
      changed = true;
      if (!all) return true;
      at += mapped.size();
    } else {
      at += 1;
    }
  }
  return changed;
}

}  // namespace

std::optional<std::string> WithPublicAddress(std::string_view datagram, std::string_view local,
                                             std::string_view mapped) {
  if (local.empty() || local == mapped) return std::nullopt;
  const auto text = Split(datagram);
  if (!text) return std::nullopt;
  std::string result{text->first_line};
  bool changed = false;
  bool top_via_seen = false;
  for (std::string_view header : text->headers) {
    std::string line{header};
    const std::string_view name = HeaderName(header);
    if (os::SameNameNoCase(name, "via") || os::SameNameNoCase(name, "v")) {
      // "Via: SIP/2.0/UDP host:port;branch=..."; only the first Via of a
      // request is ours.
      if (text->request && !top_via_seen) changed |= ReplaceHostPort(line, " \t", local, mapped, false);
      top_via_seen = true;
    } else if (os::SameNameNoCase(name, "contact") || os::SameNameNoCase(name, "m")) {
      changed |= ReplaceHostPort(line, "@:", local, mapped, true);  // "<sip:user@host:port>" or "<sip:host:port>"
    }
    result += kLineEnd;
    result += line;
  }
  if (!changed) return std::nullopt;
  result += datagram.substr(text->headers_end);
  return result;
}

std::string RequestCallId(std::string_view datagram) {
  const auto text = Split(datagram);
  if (!text || !text->request) return {};
  for (std::string_view header : text->headers) {
    const std::string_view name = HeaderName(header);
    if (os::SameNameNoCase(name, "call-id") || os::SameNameNoCase(name, "i")) return std::string{HeaderValue(header)};
  }
  return {};
}

}  // namespace dk6::sip
