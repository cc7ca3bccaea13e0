#include "foundation/audio/wave_format_name.h"

namespace dk6 {

std::string WaveFormatName(int code) {
  switch (code) {
    case 1: return "PCM";
    case 16: return "WAVE_FORMAT_OKI_ADPCM";
    case 17: return "WAVE_FORMAT_DVI_ADPCM";
    case 23: return "WAVE_FORMAT_DIALOGIC_OKI_ADPCM";
    case 112: return "Lernout Hauspie 4.8K bps";
    case 113: return "Lernout Hauspie 8K bps";
    case 114: return "Lernout Hauspie 12K bps";
    case 115: return "Lernout Hauspie 16K bps";
    case 256: return "Rhetorex ADPCM 32K bps";
    case 4097: return "PCM 16 bit 128K bps";
    default: return "Unknown Wave Format (" + std::to_string(code) + ")";
  }
}

}  // namespace dk6
