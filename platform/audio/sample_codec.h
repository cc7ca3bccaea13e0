// The two ends of a conversion: decoders turn a format's bytes into 16-bit
// samples, encoders turn mono 16-bit samples into a format's bytes. Both
// keep their state, and any bytes or samples short of a whole codec block,
// from one call to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/wave_format.h"

namespace dk6::audio {

class SampleDecoder {
 public:
  virtual ~SampleDecoder() = default;

  // Appends the interleaved samples of every codec block completed by `src`.
  virtual void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) = 0;

  // End of the stream: appends what the bytes still held can give.
  virtual void Finish(std::vector<int16_t>& out) = 0;

  // An upper bound of the samples one Decode call appends for `src_bytes`,
  // whatever the decoder holds.
  virtual size_t MaxSamplesFor(size_t src_bytes) const = 0;

  // The layout of the samples produced; a stream may learn it only once it
  // is decoded (MP3), so callers ask again after each call.
  virtual uint16_t Channels() const = 0;
  virtual uint32_t Rate() const = 0;
};

class SampleEncoder {
 public:
  virtual ~SampleEncoder() = default;

  // Appends the bytes of every codec block completed by `samples` (mono).
  virtual void Encode(std::span<const int16_t> samples, std::vector<uint8_t>& out) = 0;

  // End of the stream: pads a partial block with silence and appends it.
  virtual void Finish(std::vector<uint8_t>& out) = 0;

  // An upper bound of the bytes one Encode call appends for `samples`,
  // whatever the encoder holds.
  virtual size_t MaxBytesFor(size_t samples) const = 0;
};

// Both expect a format already accepted by CheckSourceFormat or
// CheckTargetFormat; they return nullptr only when a library refuses it.
std::unique_ptr<SampleDecoder> MakeDecoder(const WaveFormat& format);
std::unique_ptr<SampleEncoder> MakeEncoder(const WaveFormat& format);

std::unique_ptr<SampleDecoder> MakePcmDecoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeFloatDecoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeG711Decoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeOkiDecoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeGsmDecoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeG726Decoder(const WaveFormat& format);
std::unique_ptr<SampleDecoder> MakeSndfileDecoder(const WaveFormat& format);

std::unique_ptr<SampleEncoder> MakePcmEncoder(const WaveFormat& format);
std::unique_ptr<SampleEncoder> MakeG711Encoder(const WaveFormat& format);
std::unique_ptr<SampleEncoder> MakeOkiEncoder(const WaveFormat& format);
std::unique_ptr<SampleEncoder> MakeGsmEncoder(const WaveFormat& format);

}  // namespace dk6::audio
