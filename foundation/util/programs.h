// Starting other programs and waiting for them.
#pragma once

#include <cstdint>
#include <string_view>

namespace dk6 {

// Starts the program with the parameters (split like a Windows command line)
// in the program's own folder. When the program cannot be started the result
// is the errno. With wait the result is its exit code (128 + signal when it
// was killed); without wait the call returns at once, leaves the result as the
// caller set it, and the child is reaped when it ends.
void ExecuteProgram(std::string_view program, std::string_view params, bool wait, uint16_t& result);

// As ExecuteProgram, but the result starts at 0 and the working folder is
// taken from the trimmed program path.
void RunAndWait(std::string_view program, std::string_view params, bool wait, uint16_t& result);

}  // namespace dk6
