// The 16-bit digit mask: one bit per telephone key.
#pragma once

namespace dk6 {

// The key's bit: D 1, "1" 2, "2" 4 ... "9" 512, "0" 1024, "*" 2048, "#" 4096,
// A 8192, B 16384, C 32768. Any other character (lower-case letters too) has
// no bit.
constexpr int DTMFDigitBit(char key) {
  switch (key) {
    case 'D': return 1;
    case '1': return 2;
    case '2': return 4;
    case '3': return 8;
    case '4': return 16;
    case '5': return 32;
    case '6': return 64;
    case '7': return 128;
    case '8': return 256;
    case '9': return 512;
    case '0': return 1024;
    case '*': return 2048;
    case '#': return 4096;
    case 'A': return 8192;
    case 'B': return 16384;
    case 'C': return 32768;
    default: return 0;
  }
}

}  // namespace dk6
