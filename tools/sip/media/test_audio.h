// Generated test audio: 8 kHz mu-law that sounds a little like speech.
//
// A voice-like tone (a wandering fundamental of 110-220 Hz with three
// overtones, in syllables of about 250 ms) with a little noise. Every seed
// gives different bytes, so a recording can be matched to the call that sent
// it. It holds nothing above 900 Hz but noise, so in-band key detectors stay
// quiet.
#pragma once

#include <cstdint>
#include <string>

namespace dk6::testaudio {

std::string MakeTestAudio(uint32_t samples, uint32_t seed);

}  // namespace dk6::testaudio
