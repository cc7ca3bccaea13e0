// What Open answers for each kind of format pair: the converter turns these
// codes into its messages, so they must be right before any audio moves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/audio/conversion_stream.h"
#include "platform/audio/format_support.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace dk6::audio::testing {
namespace {

std::string ExtensibleExtra(uint16_t sub_tag, bool standard_guid = true) {
  std::string extra(22, '\0');
  const uint8_t guid[16] = {static_cast<uint8_t>(sub_tag & 0xFF), static_cast<uint8_t>(sub_tag >> 8), 0, 0, 0, 0,
                            0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  std::memcpy(extra.data() + 6, guid, 16);
  if (!standard_guid) extra[21] = 0x72;
  return extra;
}

WaveFormat WithByteRate(WaveFormat format, uint32_t avg_bytes) {
  format.avg_bytes = avg_bytes;
  return format;
}

// The converter's own targets.
const WaveFormat kTargets[] = {MuLaw(), Gsm(), Oki(kTagRhetorexAdpcm), Pcm(8000, 16), Pcm(11025, 16), Pcm(8000, 8)};

struct Case {
  const char* what;
  WaveFormat from;
  WaveFormat to;
  int code;
};

TEST(ConversionStreamOpen, AnswersEachPairWithItsCode) {
  const WaveFormat lh[] = {Format(112, 1, 8000, 16, 12), Format(113, 1, 8000, 16, 37), Format(114, 1, 8000, 16, 37),
                           Format(115, 1, 8000, 16, 43)};
  std::vector<Case> cases = {
      {"unknown source tag", Format(0x22, 1, 8000, 1, 32), MuLaw(), kConvNoDriver},
      {"tag 0", Format(0, 1, 8000, 8, 1), MuLaw(), kConvNoDriver},
      {"unknown target tag", MuLaw(), Format(0x22, 1, 8000, 1, 32), kConvNoDriver},
      {"no channels", Format(kTagMuLaw, 0, 8000, 8, 1), MuLaw(), kConvBadParameter},
      {"no rate", Format(kTagMuLaw, 1, 0, 8, 1), MuLaw(), kConvBadParameter},
      {"no block align", Format(kTagMuLaw, 1, 8000, 8, 0), MuLaw(), kConvBadParameter},
      {"unknown tag without channels", Format(0x22, 0, 8000, 1, 32), MuLaw(), kConvBadParameter},
      {"target without rate", MuLaw(), Format(kTagMuLaw, 1, 0, 8, 1), kConvBadParameter},
      {"absurd rate", Format(kTagMuLaw, 1, kMaxSampleRate + 1, 8, 1), MuLaw(), kConvBadParameter},
      {"PCM of 0 bits", Format(kTagPcm, 1, 8000, 0, 1), MuLaw(), kConvBadParameter},
      {"PCM of 33 bits", Format(kTagPcm, 1, 8000, 33, 5), MuLaw(), kConvBadParameter},
      {"PCM frame size off", Format(kTagPcm, 2, 8000, 16, 2), MuLaw(), kConvBadParameter},
      {"float of 16 bits", Format(kTagFloat, 1, 8000, 16, 2), MuLaw(), kConvBadParameter},
      {"mu-law of 16 bits", Format(kTagMuLaw, 1, 8000, 16, 2), MuLaw(), kConvBadParameter},
      {"OKI of 8 bits", Format(kTagOkiAdpcm, 1, 8000, 8, 1), MuLaw(), kConvBadParameter},
      {"stereo OKI", Format(kTagDialogicOki, 2, 8000, 4, 1), MuLaw(), kConvNoDriver},
      {"GSM in 64-byte blocks", Format(kTagGsm610, 1, 8000, 0, 64), MuLaw(), kConvBadParameter},
      {"MS ADPCM block too small", Format(kTagMsAdpcm, 1, 8000, 4, 6), MuLaw(), kConvBadParameter},
      {"IMA ADPCM of 3 bits", Format(kTagImaAdpcm, 1, 8000, 3, 256), MuLaw(), kConvBadParameter},
      {"G.726 of unknown rate", Format(kTagG726, 1, 8000, 0, 1), MuLaw(), kConvNoDriver},
      {"extensible, unknown sub-format", Format(kTagExtensible, 1, 8000, 16, 2, ExtensibleExtra(1, false)), MuLaw(),
       kConvNoDriver},
      {"extensible, GSM sub-format", Format(kTagExtensible, 1, 8000, 0, 65, ExtensibleExtra(kTagGsm610)), MuLaw(),
       kConvNoDriver},
      {"extensible, extra cut short", Format(kTagExtensible, 1, 8000, 16, 2, std::string(10, '\0')), MuLaw(),
       kConvBadParameter},
      {"stereo target", MuLaw(), Format(kTagPcm, 2, 8000, 16, 4), kConvNoDriver},
      {"24-bit target", MuLaw(), Pcm(8000, 24), kConvNoDriver},
      {"u8 target frame size off", MuLaw(), Format(kTagPcm, 1, 8000, 8, 2), kConvBadParameter},
      {"MP3 target", MuLaw(), Format(kTagMp3, 1, 8000, 0, 1), kConvNoDriver},
      {"extensible PCM", Format(kTagExtensible, 2, 48000, 32, 8, ExtensibleExtra(kTagPcm)), MuLaw(), kConvOk},
      {"extensible float", Format(kTagExtensible, 1, 48000, 32, 4, ExtensibleExtra(kTagFloat)), MuLaw(), kConvOk},
      {"G.726 from its byte rate", WithByteRate(Format(kTagG726, 1, 8000, 0, 1), 3000), MuLaw(), kConvOk},
      {"MS ADPCM", Format(kTagMsAdpcm, 2, 22050, 4, 1024), MuLaw(), kConvOk},
      {"IMA ADPCM", Format(kTagImaAdpcm, 1, 8000, 4, 256), MuLaw(), kConvOk},
      {"G.721", Format(kTagG721, 1, 8000, 4, 64), MuLaw(), kConvOk},
      {"OKI at 6000 Hz", Oki(kTagOkiAdpcm, 6000), MuLaw(), kConvOk},
  };
  for (const WaveFormat& f : lh) {
    cases.push_back({"L&H source", f, MuLaw(), kConvNoDriver});
    cases.push_back({"L&H target", MuLaw(), f, kConvNoDriver});
  }
  for (const WaveFormat& target : kTargets) cases.push_back({"converter target", MuLaw(), target, kConvOk});

  for (const Case& c : cases) {
    std::unique_ptr<ConversionStream> stream;
    EXPECT_EQ(ConversionStream::Open(c.from, c.to, &stream), c.code) << c.what;
    EXPECT_EQ(stream != nullptr, c.code == kConvOk) << c.what;
  }
}

TEST(ConversionStreamOpen, EveryDecodableTagOpensToEveryTarget) {
  const WaveFormat sources[] = {
      Pcm(8000, 8),
      Pcm(44100, 16, 2),
      Pcm(96000, 24, 2),
      Format(kTagFloat, 1, 48000, 32, 4),
      ALaw(),
      MuLaw(11025),
      Oki(kTagOkiAdpcm, 6000),
      Oki(kTagDialogicOki),
      Oki(kTagRhetorexAdpcm),
      Gsm(),
      Format(kTagG726, 1, 8000, 2, 1),
      Format(kTagMsAdpcm, 1, 8000, 4, 256),
      Format(kTagImaAdpcm, 2, 44100, 4, 2048),
      Format(kTagG721, 1, 8000, 4, 64),
      Format(kTagMp3, 2, 44100, 0, 1),
  };
  for (const WaveFormat& from : sources) {
    EXPECT_TRUE(IsDecodableTag(from.tag)) << from.tag;
    for (const WaveFormat& to : kTargets) {
      std::unique_ptr<ConversionStream> stream;
      EXPECT_EQ(ConversionStream::Open(from, to, &stream), kConvOk) << from.tag << " -> " << to.tag;
    }
  }
  for (const uint16_t tag : {uint16_t{0}, uint16_t{0x22}, uint16_t{112}, uint16_t{115}, uint16_t{4097}}) {
    EXPECT_FALSE(IsDecodableTag(tag)) << tag;
  }
}

}  // namespace
}  // namespace dk6::audio::testing
