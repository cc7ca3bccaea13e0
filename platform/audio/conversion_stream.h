// Block-by-block conversion of audio from one wave format to another.
//
// This is the codec layer behind the WAV converter: a source format is
// decoded to 16-bit samples, mixed down to mono when the target is mono,
// resampled when the rates differ and encoded to the target format. Codec
// and resampler state live for the whole stream, and bytes that do not fill
// a source codec block are carried into the next call; Finish() flushes the
// resampler and the last partial frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/wave_format.h"

namespace dk6::audio {

// Result codes of Open, numbered as the converter's error texts expect.
inline constexpr int kConvOk = 0;
inline constexpr int kConvNoDriver = 6;      // no codec for this pair of formats
inline constexpr int kConvBadParameter = 11; // impossible format (0 channels, rate or block align)

class ConversionStream {
 public:
  virtual ~ConversionStream() = default;

  // Opens a stream from `src` to `dst`; *out is set only on kConvOk.
  static int Open(const WaveFormat& src, const WaveFormat& dst,
                  std::unique_ptr<ConversionStream>* out);

  // An upper bound of the bytes Convert() appends for `src_bytes` of input.
  virtual size_t OutputSizeFor(size_t src_bytes) const = 0;

  // Converts `src` and appends the result to `dst`; returns the bytes appended.
  virtual size_t Convert(std::span<const uint8_t> src, std::vector<uint8_t>& dst) = 0;

  // Flushes what is still held (resampler tail, a partial frame padded with
  // silence) into `dst`; returns the bytes appended.
  virtual size_t Finish(std::vector<uint8_t>& dst) = 0;
};

}  // namespace dk6::audio
