// Starting other programs with posix_spawn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dk6::os {

struct ProcessResult {
  int error = 0;      // errno when the program could not be started, else 0
  int exit_code = 0;  // when waited for: the exit status, 128 + signal when killed
};

// Starts the program with the arguments (they follow argv[0], which is the
// program's path; a relative path names a file of the caller's folder) in
// the working folder (the caller's when empty), with no descriptor but 0, 1
// and 2 inherited. With wait the call returns when the program has ended;
// without it the call returns at once and the child is reaped in the
// background, so no zombie is left behind.
ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& working_folder, bool wait);

// Splits a command-line parameter text into arguments the way a Windows
// program would: blanks separate, double quotes group ("a b" is one argument)
// and are removed.
std::vector<std::string> SplitCommandLine(std::string_view params);

}  // namespace dk6::os
