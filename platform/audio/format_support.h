// Which wave formats the audio layer reads and writes.
#pragma once

#include <cstdint>

#include "platform/audio/wave_format.h"

namespace dk6::audio {

// Highest sample rate accepted on either side; beyond it the resampler's
// filters would grow without bound.
inline constexpr uint32_t kMaxSampleRate = 768000;

// kConvOk when `format` can be decoded, kConvNoDriver when no codec here
// handles it, kConvBadParameter when the format describes no possible audio.
int CheckSourceFormat(const WaveFormat& format);

// The same for a conversion target; targets are always mono.
int CheckTargetFormat(const WaveFormat& format);

// True when the layer has a decoder for `tag` (the rest of the format may
// still rule a file out).
bool IsDecodableTag(uint16_t tag);

// An extensible format (0xFFFE) as the plain format its sub-format names;
// other formats, and extensible ones with an unknown sub-format, unchanged.
WaveFormat PlainFormat(const WaveFormat& format);

// The G.726 code width in bits (2 to 5) that `format` implies, or 0.
int G726CodeBits(const WaveFormat& format);

}  // namespace dk6::audio
