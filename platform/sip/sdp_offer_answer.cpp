#include "platform/sip/sdp_offer_answer.h"

#include <algorithm>

#include "foundation/util/text.h"
#include "platform/sip/sip_settings.h"

namespace dk6::sip {
namespace {

constexpr int kOfferedTelephoneEventPt = 101;

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<uint16_t> PortNumber(std::string_view text) {
  const size_t slash = text.find('/');  // "port/count"
  text = text.substr(0, slash);
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// "IN IP4 <address>" gives the address.
std::optional<std::string> ConnectionAddress(std::string_view value) {
  const auto words = Words(value);
  if (words.size() < 3 || words[0] != "IN" || (words[1] != "IP4" && words[1] != "IP6")) return std::nullopt;
  std::string_view address = words[2];
  address = address.substr(0, address.find('/'));  // multicast TTL
  return std::string{address};
}

std::optional<AudioCodec> CodecOfFormat(const SdpMedia& media, const std::string& format) {
  const auto mapped = media.rtpmap.find(format);
  if (mapped != media.rtpmap.end()) {
    const std::string& name = mapped->second;
    if (name == "PCMU/8000" || name.rfind("PCMU/8000/", 0) == 0) return AudioCodec::kPcmu;
    if (name == "PCMA/8000" || name.rfind("PCMA/8000/", 0) == 0) return AudioCodec::kPcma;
    if (name == "GSM/8000" || name.rfind("GSM/8000/", 0) == 0) return AudioCodec::kGsm;
    return std::nullopt;
  }
  if (format == "0") return AudioCodec::kPcmu;
  if (format == "8") return AudioCodec::kPcma;
  if (format == "3") return AudioCodec::kGsm;
  return std::nullopt;
}

bool IsTelephoneEvent(const SdpMedia& media, const std::string& format) {
  const auto mapped = media.rtpmap.find(format);
  return mapped != media.rtpmap.end() && mapped->second.rfind("TELEPHONE-EVENT/8000", 0) == 0;
}

std::optional<AudioCodec> CodecOfCode(int code) {
  switch (code) {
    case kCodecPcmu:
      return AudioCodec::kPcmu;
    case kCodecPcma:
      return AudioCodec::kPcma;
    case kCodecGsm:
      return AudioCodec::kGsm;
    default:
      return std::nullopt;
  }
}

int PayloadTypeNumber(const std::string& format) {
  int value = 0;
  for (char c : format) {
    if (c < '0' || c > '9' || value > 127) return -1;
    value = value * 10 + (c - '0');
  }
  return format.empty() || value > 127 ? -1 : value;
}

// The first usable audio m-line with the format chosen by `pick`.
template <class Pick>
std::optional<AudioChoice> Choose(const SdpDescription& description, Pick pick) {
  for (size_t i = 0; i < description.media.size(); ++i) {
    const SdpMedia& media = description.media[i];
    if (media.type != "audio" || media.port == 0 || media.proto != "RTP/AVP") continue;
    const std::optional<std::string> format = pick(media);
    if (!format) continue;
    AudioChoice choice;
    choice.media_index = i;
    choice.codec = *CodecOfFormat(media, *format);
    choice.payload_type = PayloadTypeNumber(*format);
    for (const std::string& other : media.formats)
      if (IsTelephoneEvent(media, other) && PayloadTypeNumber(other) >= 0) {
        choice.telephone_event_pt = PayloadTypeNumber(other);
        break;
      }
    choice.remote_address = media.address;
    choice.remote_port = media.port;
    choice.remote_direction = media.direction;
    return choice;
  }
  return std::nullopt;
}

const char* DirectionAttribute(MediaDirection direction) {
  switch (direction) {
    case MediaDirection::kSendOnly:
      return "sendonly";
    case MediaDirection::kRecvOnly:
      return "recvonly";
    case MediaDirection::kInactive:
      return "inactive";
    default:
      return "sendrecv";
  }
}

MediaDirection Mirrored(MediaDirection direction) {
  switch (direction) {
    case MediaDirection::kSendOnly:
      return MediaDirection::kRecvOnly;
    case MediaDirection::kRecvOnly:
      return MediaDirection::kSendOnly;
    default:
      return direction;
  }
}

std::string SessionHeader(const LocalMedia& local) {
  const std::string ip = local.address.find(':') == std::string::npos ? "IP4" : "IP6";
  return "v=0\r\no=- " + std::to_string(local.session_id) + " " + std::to_string(local.version) + " IN " + ip + " " +
         local.address + "\r\ns=-\r\nc=IN " + ip + " " + local.address + "\r\nt=0 0\r\n";
}

std::string RtpMapLine(int pt, AudioCodec codec) {
  return "a=rtpmap:" + std::to_string(pt) + " " + CodecName(codec) + "/8000\r\n";
}

}  // namespace

int StaticPayloadType(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kPcma:
      return 8;
    case AudioCodec::kGsm:
      return 3;
    default:
      return 0;
  }
}

const char* CodecName(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kPcma:
      return "PCMA";
    case AudioCodec::kGsm:
      return "GSM";
    default:
      return "PCMU";
  }
}

std::optional<SdpDescription> ParseSdp(std::string_view text) {
  SdpDescription description;
  std::string session_address;
  MediaDirection session_direction = MediaDirection::kSendRecv;
  bool version_seen = false;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    if (line.size() < 2 || line[1] != '=') return std::nullopt;
    const char type = line[0];
    const std::string_view value = line.substr(2);
    SdpMedia* media = description.media.empty() ? nullptr : &description.media.back();
    switch (type) {
      case 'v':
        if (value != "0") return std::nullopt;
        version_seen = true;
        break;
      case 'c': {
        const auto address = ConnectionAddress(value);
        if (!address) return std::nullopt;
        (media ? media->address : session_address) = *address;
        break;
      }
      case 'm': {
        const auto words = Words(value);
        if (words.size() < 3) return std::nullopt;
        const auto port = PortNumber(words[1]);
        if (!port) return std::nullopt;
        SdpMedia added;
        added.type = std::string{words[0]};
        added.port = *port;
        added.proto = std::string{words[2]};
        for (size_t i = 3; i < words.size(); ++i) added.formats.emplace_back(words[i]);
        added.direction = session_direction;
        description.media.push_back(std::move(added));
        break;
      }
      case 'a': {
        const size_t colon = value.find(':');
        const std::string_view name = value.substr(0, colon);
        const std::string_view rest = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
        MediaDirection* direction = media ? &media->direction : &session_direction;
        if (name == "sendrecv")
          *direction = MediaDirection::kSendRecv;
        else if (name == "sendonly")
          *direction = MediaDirection::kSendOnly;
        else if (name == "recvonly")
          *direction = MediaDirection::kRecvOnly;
        else if (name == "inactive")
          *direction = MediaDirection::kInactive;
        else if (name == "rtpmap" && media) {
          const auto words = Words(rest);
          if (words.size() >= 2) media->rtpmap[std::string{words[0]}] = UpperText(words[1]);
        }
        break;
      }
      default:
        break;
    }
  }
  if (!version_seen) return std::nullopt;
  for (SdpMedia& media : description.media)
    if (media.address.empty()) media.address = session_address;
  return description;
}

std::optional<AudioChoice> ChooseFromOffer(const SdpDescription& offer, const std::vector<int>& preference) {
  return Choose(offer, [&](const SdpMedia& media) -> std::optional<std::string> {
    for (int code : preference) {
      const std::optional<AudioCodec> wanted = CodecOfCode(code);
      if (!wanted) continue;
      for (const std::string& format : media.formats)
        if (PayloadTypeNumber(format) >= 0 && CodecOfFormat(media, format) == wanted) return format;
    }
    for (const std::string& format : media.formats)
      if (PayloadTypeNumber(format) >= 0 && CodecOfFormat(media, format)) return format;
    return std::nullopt;
  });
}

std::optional<AudioChoice> ChooseFromAnswer(const SdpDescription& answer) {
  return Choose(answer, [&](const SdpMedia& media) -> std::optional<std::string> {
    for (const std::string& format : media.formats)
      if (PayloadTypeNumber(format) >= 0 && CodecOfFormat(media, format)) return format;
    return std::nullopt;
  });
}

std::string WriteAnswer(const SdpDescription& offer, const AudioChoice& choice, const LocalMedia& local) {
  std::string text = SessionHeader(local);
  for (size_t i = 0; i < offer.media.size(); ++i) {
    const SdpMedia& media = offer.media[i];
    if (i != choice.media_index) {
      text += "m=" + media.type + " 0 " + media.proto;
      for (const std::string& format : media.formats) text += " " + format;
      if (media.formats.empty()) text += " 0";
      text += "\r\n";
      continue;
    }
    text += "m=audio " + std::to_string(local.port) + " RTP/AVP " + std::to_string(choice.payload_type);
    if (choice.telephone_event_pt >= 0) text += " " + std::to_string(choice.telephone_event_pt);
    text += "\r\n" + RtpMapLine(choice.payload_type, choice.codec);
    if (choice.telephone_event_pt >= 0) {
      const std::string pt = std::to_string(choice.telephone_event_pt);
      text += "a=rtpmap:" + pt + " telephone-event/8000\r\na=fmtp:" + pt + " 0-15\r\n";
    }
    text += "a=ptime:20\r\na=" + std::string{DirectionAttribute(Mirrored(choice.remote_direction))} + "\r\n";
  }
  return text;
}

std::string WriteOffer(const std::vector<int>& preference, const LocalMedia& local) {
  std::string formats;
  std::string maps;
  for (int code : preference) {
    const std::optional<AudioCodec> codec = CodecOfCode(code);
    if (!codec) continue;
    formats += " " + std::to_string(StaticPayloadType(*codec));
    maps += RtpMapLine(StaticPayloadType(*codec), *codec);
  }
  const std::string pt = std::to_string(kOfferedTelephoneEventPt);
  return SessionHeader(local) + "m=audio " + std::to_string(local.port) + " RTP/AVP" + formats + " " + pt + "\r\n" +
         maps + "a=rtpmap:" + pt + " telephone-event/8000\r\na=fmtp:" + pt + " 0-15\r\na=ptime:20\r\na=sendrecv\r\n";
}

}  // namespace dk6::sip
