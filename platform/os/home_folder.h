// The home folder that holds DB, Bin, Jobs, Logs and the other folders.
#pragma once

#include <string>

namespace dk6::os {

// The home folder: the one set by SetHomeFolder (from "--home DIR"), else the
// environment variable DK6_HOME, else the parent of the executable's folder
// when that folder is named "Bin" in any case, else the executable's folder.
std::string HomeFolder();

// Overrides the home folder for the rest of the process (command line).
void SetHomeFolder(const std::string& folder);

// The home folder for an executable path (the last rule above), for tests.
std::string HomeFolderOfExecutable(const std::string& executable_path);

}  // namespace dk6::os
