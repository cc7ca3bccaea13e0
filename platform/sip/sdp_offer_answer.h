// SDP for one audio stream: reading a peer's offer or answer, choosing the
// codec, and writing our answer or offer (RFC 3264 rules for the m-lines).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dk6::sip {

enum class AudioCodec { kPcmu, kPcma, kGsm };

// Direction of a media stream, as the SDP writer of the description sees it.
enum class MediaDirection { kSendRecv, kSendOnly, kRecvOnly, kInactive };

struct SdpMedia {
  std::string type;   // "audio", "video", ...
  uint16_t port = 0;  // 0: the stream is rejected or disabled
  std::string proto;  // "RTP/AVP", ...
  std::vector<std::string> formats;
  std::map<std::string, std::string> rtpmap;  // format -> "NAME/rate", name upper-cased
  std::string address;                        // media-level c=, else the session's
  MediaDirection direction = MediaDirection::kSendRecv;
};

struct SdpDescription {
  std::vector<SdpMedia> media;
};

// Empty when the text is not a usable description (no version line, a
// malformed m= or c= line).
std::optional<SdpDescription> ParseSdp(std::string_view text);

// What both sides use for the call's audio.
struct AudioChoice {
  size_t media_index = 0;  // the audio m-line in the peer's description
  AudioCodec codec = AudioCodec::kPcmu;
  int payload_type = 0;
  int telephone_event_pt = -1;  // -1: not negotiated
  std::string remote_address;
  uint16_t remote_port = 0;
  MediaDirection remote_direction = MediaDirection::kSendRecv;
};

// The codec for an offer: the first code of the preference list that the
// offer carries, else the first codec of the offer we can carry. Empty when
// the offer has no usable audio stream.
std::optional<AudioChoice> ChooseFromOffer(const SdpDescription& offer, const std::vector<int>& preference);
// The codec for an answer to our offer: the first one of the answer we carry.
std::optional<AudioChoice> ChooseFromAnswer(const SdpDescription& answer);

struct LocalMedia {
  std::string address;
  uint16_t port = 0;
  uint32_t session_id = 0;
  uint32_t version = 0;
};

// Our answer: one line per offered m-line, the chosen codec and
// telephone-event on the audio line, port 0 on the others.
std::string WriteAnswer(const SdpDescription& offer, const AudioChoice& choice, const LocalMedia& local);
// Our offer: the codecs in preference order and telephone-event 101.
std::string WriteOffer(const std::vector<int>& preference, const LocalMedia& local);

int StaticPayloadType(AudioCodec codec);
const char* CodecName(AudioCodec codec);

}  // namespace dk6::sip
