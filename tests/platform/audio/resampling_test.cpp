// Rate changes keep the length exact and the signal in place.
#include <gtest/gtest.h>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace dk6::audio::testing {
namespace {

TEST(ConversionResampling, LengthFollowsTheRatioAndTheToneStaysInPhase) {
  const uint32_t pairs[][2] = {{8000, 11025}, {11025, 8000}, {44100, 8000}, {48000, 8000},
                               {6000, 8000},  {22050, 8000}, {8000, 44100}, {7999, 8000}};
  for (const auto& pair : pairs) {
    const uint32_t in_rate = pair[0];
    const uint32_t out_rate = pair[1];
    const size_t in_count = in_rate * 3 / 4 + 1;
    const Converted out = Convert(Pcm(in_rate, 16), Pcm(out_rate, 16), S16Bytes(Sine(440, in_rate, in_count)));
    ASSERT_EQ(out.code, kConvOk);
    const std::vector<int16_t> samples = S16Samples(out.bytes);
    const size_t expected_count = in_count * out_rate / in_rate;
    EXPECT_EQ(samples.size(), expected_count) << in_rate << " -> " << out_rate;
    EXPECT_GT(SnrDb(Sine(440, out_rate, expected_count), samples, out_rate / 100), 60) << in_rate << " -> " << out_rate;
  }
}

TEST(ConversionResampling, EndsWithTheLastSamplesOfTheSource) {
  // A tone in the last quarter second must come out whole, not cut off by
  // the filter's delay. It starts 0.76 s in, a whole sample at both rates.
  std::vector<int16_t> src(8000, 0);
  const std::vector<int16_t> tail = Sine(300, 8000, 8000 - 6080);
  std::copy(tail.begin(), tail.end(), src.begin() + 6080);
  const std::vector<int16_t> out = S16Samples(Convert(Pcm(8000, 16), Pcm(11025, 16), S16Bytes(src)).bytes);
  ASSERT_EQ(out.size(), 11025u);
  const std::vector<int16_t> expected = Sine(300, 11025, 11025 - 8379);
  const std::span<const int16_t> last(out.begin() + 8379, out.end());
  EXPECT_GT(SnrDb(expected, last, 100), 60);
}

}  // namespace
}  // namespace dk6::audio::testing
