#include "platform/sip/inband_dtmf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sip/audio_codec.h"

namespace dk6::sip {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Tones of a key for `ms`, then silence, as mu-law-rounded linear samples.
std::vector<int16_t> Tone(char key, int ms, int silence_ms) {
  static const std::string keys = "123A456B789C*0#D";
  const int rows[] = {697, 770, 852, 941};
  const int columns[] = {1209, 1336, 1477, 1633};
  const size_t at = keys.find(key);
  std::vector<int16_t> samples;
  for (int n = 0; n < ms * 8; ++n) {
    const double t = n / 8000.0;
    const double v = 6000 * std::sin(2 * kPi * rows[at / 4] * t) + 6000 * std::sin(2 * kPi * columns[at % 4] * t);
    samples.push_back(MuLawToLinear(LinearToMuLaw(static_cast<int16_t>(v))));
  }
  samples.resize(samples.size() + static_cast<size_t>(silence_ms) * 8, 0);
  return samples;
}

// Feeds 20 ms packets whose ticks run from 1000.
std::vector<KeyTransition> Detect(const std::vector<int16_t>& samples) {
  InbandDtmfDetector detector;
  std::vector<KeyTransition> keys;
  for (size_t at = 0; at + 160 <= samples.size(); at += 160)
    detector.Feed(samples.data() + at, 160, static_cast<uint32_t>(1000 + (at + 160) / 8), keys);
  return keys;
}

TEST(InbandDtmfTest, ToneLengthsComeOutWithinOnePacket) {
  for (int ms : {60, 100, 200}) {
    const auto keys = Detect(Tone('7', ms, 200));
    ASSERT_EQ(keys.size(), 2u) << ms;
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[0].key, '7');
    EXPECT_FALSE(keys[1].down);
    EXPECT_NEAR(static_cast<int>(keys[1].ticks - keys[0].ticks), ms, 20) << ms;
    EXPECT_NEAR(static_cast<int>(keys[0].ticks), 1000, 40) << ms;
  }
}

TEST(InbandDtmfTest, GeneratedTonesAreDetectedAsTheSameKeys) {
  InbandDtmfGenerator generator;
  generator.Put("1x#D");  // x is no key
  std::vector<int16_t> samples;
  int16_t frame[160];
  while (generator.NextFrame(frame, 160)) samples.insert(samples.end(), frame, frame + 160);
  EXPECT_FALSE(generator.active());
  const int per_key_ms = InbandDtmfGenerator::kToneMs + InbandDtmfGenerator::kPauseMs;
  EXPECT_NEAR(static_cast<int>(samples.size() / 8), 3 * per_key_ms, 20);
  samples.resize(samples.size() + 1600, 0);
  std::string down;
  for (const KeyTransition& key : Detect(samples))
    if (key.down) down += key.key;
  EXPECT_EQ(down, "1#D");
}

TEST(InbandDtmfTest, SilenceAndASingleSineAreNoKeys) {
  std::vector<int16_t> samples(16000, 0);
  for (size_t n = 0; n < 8000; ++n)
    samples[n] = static_cast<int16_t>(8000 * std::sin(2 * kPi * 1000 * static_cast<double>(n) / 8000.0));
  EXPECT_TRUE(Detect(samples).empty());
}

}  // namespace
}  // namespace dk6::sip
