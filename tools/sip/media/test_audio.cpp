#include "tools/sip/media/test_audio.h"

#include <spandsp.h>

#include <cmath>
#include <numbers>
#include <random>

namespace dk6::testaudio {

std::string MakeTestAudio(uint32_t samples, uint32_t seed) {
  constexpr double kRate = 8000;
  constexpr double kTwoPi = 2 * std::numbers::pi;
  std::mt19937 random{seed};
  std::uniform_real_distribution<double> unit{0.0, 1.0};
  const double base = 110 + 110 * unit(random);
  const double syllable_hz = 3 + 2 * unit(random);
  const double wander_phase = kTwoPi * unit(random);
  std::uniform_int_distribution<int> noise{-300, 300};

  std::string audio;
  audio.reserve(samples);
  double phase = 0;
  for (uint32_t n = 0; n < samples; ++n) {
    const double t = n / kRate;
    const double f0 = base * (1 + 0.15 * std::sin(kTwoPi * 0.7 * t + wander_phase));
    phase += kTwoPi * f0 / kRate;
    const double envelope = 0.25 + 0.75 * std::abs(std::sin(std::numbers::pi * syllable_hz * t));
    const double voice = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) +
                         0.15 * std::sin(4 * phase);
    const double sample = 6000 * envelope * voice + noise(random);
    audio += static_cast<char>(linear_to_ulaw(static_cast<int>(std::lround(sample))));
  }
  return audio;
}

}  // namespace dk6::testaudio
