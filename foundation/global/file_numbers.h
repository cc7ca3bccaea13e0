// Job numbers in file names: "J123.wav" holds job 123.
#pragma once

#include <cstdint>
#include <string_view>

namespace dk6 {

// The number between the name's first character and its last four (the
// extension with its dot), read with SafeStrToInt; 0 when that is no number.
// A folder part before the name is ignored. Never raises.
int32_t FileNameNumber(std::string_view file_name);

// The highest FileNameNumber among the files and folders that match the
// mask (folder + "/" + name mask such as "J*.wav", without regard to case);
// 0 when none matches or none holds a number above 0. Never raises.
int32_t HighestFileNumber(std::string_view mask);

}  // namespace dk6
