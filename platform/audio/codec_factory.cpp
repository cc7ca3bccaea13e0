#include "platform/audio/format_support.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {

std::unique_ptr<SampleDecoder> MakeDecoder(const WaveFormat& format) {
  const WaveFormat plain = PlainFormat(format);
  switch (plain.tag) {
    case kTagPcm:
      return MakePcmDecoder(plain);
    case kTagFloat:
      return MakeFloatDecoder(plain);
    case kTagALaw:
    case kTagMuLaw:
      return MakeG711Decoder(plain);
    case kTagOkiAdpcm:
    case kTagDialogicOki:
    case kTagRhetorexAdpcm:
      return MakeOkiDecoder(plain);
    case kTagGsm610:
      return MakeGsmDecoder(plain);
    case kTagG726:
      return MakeG726Decoder(plain);
    case kTagMsAdpcm:
    case kTagImaAdpcm:
    case kTagG721:
    case kTagMp3:
      return MakeSndfileDecoder(plain);
    default:
      return nullptr;
  }
}

std::unique_ptr<SampleEncoder> MakeEncoder(const WaveFormat& format) {
  switch (format.tag) {
    case kTagPcm:
      return MakePcmEncoder(format);
    case kTagALaw:
    case kTagMuLaw:
      return MakeG711Encoder(format);
    case kTagOkiAdpcm:
    case kTagDialogicOki:
    case kTagRhetorexAdpcm:
      return MakeOkiEncoder(format);
    case kTagGsm610:
      return MakeGsmEncoder(format);
    default:
      return nullptr;
  }
}

}  // namespace dk6::audio
