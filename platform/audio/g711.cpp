#include "platform/audio/g711.h"

#include <cstdint>  // spandsp's headers assume it

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>

namespace dk6::audio {

int16_t MuLawToLinear(uint8_t code) { return ulaw_to_linear(code); }
uint8_t LinearToMuLaw(int16_t sample) { return linear_to_ulaw(sample); }
int16_t ALawToLinear(uint8_t code) { return alaw_to_linear(code); }
uint8_t LinearToALaw(int16_t sample) { return linear_to_alaw(sample); }

}  // namespace dk6::audio
