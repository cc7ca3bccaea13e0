#include "platform/audio/format_support.h"

#include <algorithm>
#include <array>

#include "platform/audio/conversion_stream.h"
#include "platform/audio/sndfile_decoder.h"

namespace dk6::audio {
namespace {

// The fixed tail of every KSDATAFORMAT_SUBTYPE_* GUID whose first four bytes
// hold a plain format tag.
constexpr std::array<uint8_t, 12> kSubFormatTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                    0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr size_t kExtensibleExtra = 22;

bool IsPlainSubFormat(uint16_t tag) {
  return tag == kTagPcm || tag == kTagFloat || tag == kTagALaw || tag == kTagMuLaw;
}

int CheckPcm(const WaveFormat& f) {
  if (f.bits < 1 || f.bits > 32) return kConvBadParameter;
  const uint32_t container = (f.bits + 7u) / 8u;
  return f.block_align == f.channels * container ? kConvOk : kConvBadParameter;
}

int CheckFloat(const WaveFormat& f) {
  if (f.bits != 32 && f.bits != 64) return kConvBadParameter;
  return f.block_align == f.channels * (f.bits / 8u) ? kConvOk : kConvBadParameter;
}

int CheckG711(const WaveFormat& f) {
  return f.bits == 8 && f.block_align == f.channels ? kConvOk : kConvBadParameter;
}

int CheckMonoAdpcm(const WaveFormat& f) {
  if (f.bits != 4) return kConvBadParameter;
  return f.channels == 1 ? kConvOk : kConvNoDriver;
}

int CheckGsm(const WaveFormat& f) {
  if (f.channels != 1) return kConvNoDriver;
  return f.block_align == 65 ? kConvOk : kConvBadParameter;
}

int CheckSndfileBlockCodec(const WaveFormat& f, uint16_t max_channels) {
  if (f.bits != 4) return kConvBadParameter;
  if (f.channels > max_channels) return kConvNoDriver;
  return SndfileAccepts(f) ? kConvOk : kConvBadParameter;
}

}  // namespace

WaveFormat PlainFormat(const WaveFormat& format) {
  if (format.tag != kTagExtensible || format.extra.size() < kExtensibleExtra) return format;
  const auto* guid = reinterpret_cast<const uint8_t*>(format.extra.data()) + 6;
  if (!std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), guid + 4)) return format;
  if (guid[2] != 0 || guid[3] != 0) return format;
  WaveFormat plain = format;
  plain.tag = static_cast<uint16_t>(guid[0] | guid[1] << 8);
  plain.extra.clear();
  return plain;
}

int G726CodeBits(const WaveFormat& format) {
  if (format.bits >= 2 && format.bits <= 5) return format.bits;
  if (format.bits != 0 || format.rate == 0 || format.avg_bytes * 8ull % format.rate != 0) return 0;
  const uint64_t bits = format.avg_bytes * 8ull / format.rate;
  return bits >= 2 && bits <= 5 ? static_cast<int>(bits) : 0;
}

int CheckSourceFormat(const WaveFormat& format) {
  if (format.channels == 0 || format.rate == 0 || format.block_align == 0) return kConvBadParameter;
  if (format.rate > kMaxSampleRate) return kConvBadParameter;
  switch (format.tag) {
    case kTagPcm:
      return CheckPcm(format);
    case kTagFloat:
      return CheckFloat(format);
    case kTagALaw:
    case kTagMuLaw:
      return CheckG711(format);
    case kTagOkiAdpcm:
    case kTagDialogicOki:
    case kTagRhetorexAdpcm:
      return CheckMonoAdpcm(format);
    case kTagGsm610:
      return CheckGsm(format);
    case kTagG726:
      if (format.channels != 1) return kConvNoDriver;
      return G726CodeBits(format) != 0 ? kConvOk : kConvNoDriver;
    case kTagMsAdpcm:
    case kTagImaAdpcm:
      return CheckSndfileBlockCodec(format, 2);
    case kTagG721:
      return CheckSndfileBlockCodec(format, 1);
    case kTagMp3:
      return format.channels <= 2 ? kConvOk : kConvNoDriver;
    case kTagExtensible: {
      if (format.extra.size() < kExtensibleExtra) return kConvBadParameter;
      const WaveFormat plain = PlainFormat(format);
      if (!IsPlainSubFormat(plain.tag)) return kConvNoDriver;
      return CheckSourceFormat(plain);
    }
    default:
      return kConvNoDriver;
  }
}

int CheckTargetFormat(const WaveFormat& format) {
  if (format.channels == 0 || format.rate == 0 || format.block_align == 0) return kConvBadParameter;
  if (format.rate > kMaxSampleRate) return kConvBadParameter;
  if (format.channels != 1) return kConvNoDriver;
  switch (format.tag) {
    case kTagPcm:
      if (format.bits != 8 && format.bits != 16) return kConvNoDriver;
      return format.block_align == format.bits / 8 ? kConvOk : kConvBadParameter;
    case kTagALaw:
    case kTagMuLaw:
      return CheckG711(format);
    case kTagOkiAdpcm:
    case kTagDialogicOki:
    case kTagRhetorexAdpcm:
      return CheckMonoAdpcm(format);
    case kTagGsm610:
      return CheckGsm(format);
    default:
      return kConvNoDriver;
  }
}

bool IsDecodableTag(uint16_t tag) {
  switch (tag) {
    case kTagPcm:
    case kTagMsAdpcm:
    case kTagFloat:
    case kTagALaw:
    case kTagMuLaw:
    case kTagOkiAdpcm:
    case kTagImaAdpcm:
    case kTagDialogicOki:
    case kTagGsm610:
    case kTagG721:
    case kTagMp3:
    case kTagG726:
    case kTagRhetorexAdpcm:
    case kTagExtensible:
      return true;
    default:
      return false;
  }
}

}  // namespace dk6::audio
