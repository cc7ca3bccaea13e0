#include "tools/sip/caller/rtp_recorder.h"

#include <algorithm>

namespace dk6::caller {

void RtpRecorder::Add(uint32_t ssrc, uint32_t timestamp, const uint8_t* payload, size_t size) {
  const auto end = static_cast<int64_t>(audio_.size());
  int64_t position = base_position_ + static_cast<int32_t>(timestamp - base_timestamp_);
  if (!started_ || ssrc != ssrc_ || position > end + kMaxGap || position < end - kMaxGap) {
    started_ = true;
    ssrc_ = ssrc;
    base_timestamp_ = timestamp;
    base_position_ = end;
    position = end;
  }
  if (position < 0) return;  // older than the first packet kept
  if (position > end) audio_.append(static_cast<size_t>(position - end), static_cast<char>(kSilence));
  const auto at = static_cast<size_t>(position);
  const char* bytes = reinterpret_cast<const char*>(payload);
  const size_t overlap = std::min(size, audio_.size() - at);
  audio_.replace(at, overlap, bytes, overlap);
  audio_.append(bytes + overlap, size - overlap);
}

}  // namespace dk6::caller
