// G.711 mu-law and A-law, one sample at a time, for callers that work on
// stored audio directly (playback gain, channel files).
#pragma once

#include <cstdint>

namespace dk6::audio {

int16_t MuLawToLinear(uint8_t code);
uint8_t LinearToMuLaw(int16_t sample);
int16_t ALawToLinear(uint8_t code);
uint8_t LinearToALaw(int16_t sample);

}  // namespace dk6::audio
