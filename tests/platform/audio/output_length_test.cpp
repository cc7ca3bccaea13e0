// How many bytes each conversion yields, including what Finish adds.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace dk6::audio::testing {
namespace {

struct LengthCase {
  const char* what;
  WaveFormat from;
  WaveFormat to;
  size_t in_bytes;
  size_t out_bytes;
};

TEST(ConversionOutputLength, FollowsTheTargetFormat) {
  const LengthCase cases[] = {
      {"mu-law to s16", MuLaw(), Pcm(8000, 16), 10000, 20000},
      {"mu-law to u8", MuLaw(), Pcm(8000, 8), 10000, 10000},
      {"mu-law to 256", MuLaw(), Oki(kTagRhetorexAdpcm), 10000, 5000},
      {"odd mu-law to 256, last nibble padded", MuLaw(), Oki(kTagRhetorexAdpcm), 10001, 5001},
      {"mu-law to GSM, last frame padded", MuLaw(), Gsm(), 10000, 32 * 65},
      {"one sample to GSM", MuLaw(), Gsm(), 1, 65},
      {"k x 320 samples to GSM", MuLaw(), Gsm(), 320 * 7, 7 * 65},
      {"mu-law to 11025 Hz", MuLaw(), Pcm(11025, 16), 10000, 2 * (10000 * 11025 / 8000)},
      {"11025 Hz to mu-law", Pcm(11025, 16), MuLaw(), 2 * 11025, 8000},
      {"256 to mu-law", Oki(kTagRhetorexAdpcm), MuLaw(), 4000, 8000},
      {"GSM with a partial last block", Gsm(), Pcm(8000, 16), 65 * 3 + 40, 320 * 3 * 2},
      {"s16 with an odd last byte", Pcm(8000, 16), MuLaw(), 1001, 500},
      {"nothing", MuLaw(), Gsm(), 0, 0},
      {"nothing resampled", MuLaw(), Pcm(11025, 16), 0, 0},
  };
  for (const LengthCase& c : cases) {
    const std::vector<uint8_t> src(c.in_bytes, c.from.tag == kTagMuLaw ? 0xFF : 0x00);
    const Converted out = Convert(c.from, c.to, src);
    ASSERT_EQ(out.code, kConvOk) << c.what;
    EXPECT_EQ(out.bytes.size(), c.out_bytes) << c.what;
  }
}

TEST(ConversionOutputLength, ConvertNeverExceedsItsOwnEstimate) {
  const WaveFormat pairs[][2] = {
      {MuLaw(), Pcm(11025, 16)}, {Pcm(44100, 16, 2), MuLaw()}, {Gsm(), Pcm(8000, 16)},
      {MuLaw(), Gsm()},          {Oki(kTagOkiAdpcm, 6000), Pcm(8000, 16)},
  };
  const std::vector<int16_t> noise = Sweep(100, 3000, 8000, 30000, 12000);
  const std::vector<uint8_t> src = S16Bytes(noise);
  for (const auto& pair : pairs) {
    std::unique_ptr<ConversionStream> stream;
    ASSERT_EQ(ConversionStream::Open(pair[0], pair[1], &stream), kConvOk);
    std::vector<uint8_t> out;
    for (const size_t block : {size_t{2048}, size_t{1}, size_t{65}, size_t{7}, size_t{5000}, size_t{2048}}) {
      const size_t appended = stream->Convert(std::span<const uint8_t>(src).first(block), out);
      EXPECT_LE(appended, stream->OutputSizeFor(block)) << pair[0].tag << " -> " << pair[1].tag << ", " << block;
    }
  }
}

}  // namespace
}  // namespace dk6::audio::testing
