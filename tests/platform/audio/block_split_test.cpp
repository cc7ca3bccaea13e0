// However the source is cut into Convert calls, the result is the same: bytes
// short of a codec block are carried over, and codec and filter state run
// on across calls.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/audio_fixtures.h"
#include "tests/platform/audio/sndfile_fixtures.h"

namespace dk6::audio::testing {
namespace {

struct SplitCase {
  std::string what;
  WaveFormat from;
  WaveFormat to;
  std::vector<uint8_t> src;
};

std::vector<SplitCase> Cases() {
  const std::vector<int16_t> speech = Sweep(200, 3400, 8000, 6000, 9000);
  const std::vector<int16_t> cd = Sweep(100, 6000, 44100, 8820, 9000);
  const std::vector<uint8_t> mulaw = MuLawBytes(speech);
  const std::vector<uint8_t> adpcm = Convert(MuLaw(), Oki(kTagRhetorexAdpcm), mulaw).bytes;
  const std::vector<uint8_t> gsm = Convert(MuLaw(), Gsm(), mulaw).bytes;
  std::vector<uint8_t> pcm24;
  for (const int16_t s : speech) {
    pcm24.push_back(0x5A);
    pcm24.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    pcm24.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  const EncodedAudio ms = WriteWav(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1, speech);
  const EncodedAudio ima = WriteWav(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, Interleave(cd, cd));
  const EncodedAudio g721 = WriteWav(SF_FORMAT_WAV | SF_FORMAT_G721_32, 8000, 1, speech);
  const EncodedAudio mp3 = WriteMp3Wav(22050, 1, Sweep(200, 3400, 22050, 11025, 9000));
  WaveFormat g726_24k = Format(kTagG726, 1, 8000, 3, 1);

  return {
      {"mu-law to 256", MuLaw(), Oki(kTagRhetorexAdpcm), mulaw},
      {"256 to mu-law", Oki(kTagRhetorexAdpcm), MuLaw(), adpcm},
      {"mu-law to GSM", MuLaw(), Gsm(), mulaw},
      {"stereo A-law to mu-law", Format(kTagALaw, 2, 8000, 8, 2), MuLaw(), mulaw},
      {"GSM to s16", Gsm(), Pcm(8000, 16), gsm},
      {"mu-law to 11025 Hz", MuLaw(), Pcm(11025, 16), mulaw},
      {"stereo 44.1 kHz to mu-law", Pcm(44100, 16, 2), MuLaw(), S16Bytes(Interleave(cd, cd))},
      {"24-bit to u8", Pcm(8000, 24), Pcm(8000, 8), pcm24},
      {"OKI 6000 Hz to mu-law", Oki(kTagOkiAdpcm, 6000), MuLaw(), adpcm},
      {"MS ADPCM to s16", ms.format, Pcm(8000, 16), ms.data},
      {"IMA ADPCM stereo to mu-law", ima.format, MuLaw(), ima.data},
      {"G.721 to s16", g721.format, Pcm(8000, 16), g721.data},
      {"G.726 24 kbit/s to s16", g726_24k, Pcm(8000, 16), adpcm},
      {"MP3 to mu-law", mp3.format, MuLaw(), mp3.data},
  };
}

TEST(ConversionBlockSplit, AnyCutGivesTheOutputOfOneCall) {
  for (const SplitCase& c : Cases()) {
    const Converted whole = Convert(c.from, c.to, c.src, c.src.size());
    ASSERT_EQ(whole.code, kConvOk) << c.what;
    ASSERT_FALSE(whole.bytes.empty()) << c.what;
    for (const size_t block : {size_t{1}, size_t{7}, size_t{2048}}) {
      EXPECT_EQ(Convert(c.from, c.to, c.src, block).bytes, whole.bytes) << c.what << ", blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace dk6::audio::testing
