// The home folder: the folder above the programs' Bin folder, holding DB,
// Backup, Current, Jobs, Archive, InComplete, Changes, Authors, Prompts, Logs
// and Public with its drop folders.
#pragma once

#include <string>

namespace dk6 {

// Turns the program folder (without trailing separator; "/" or "\") into
// the home folder: its last component is dropped when it is "Bin" in any
// case ("C:\DK6\Bin" gives "C:/DK6"). DB folder = home + "/DB", backup
// folder = home + "/Backup". The machine name is the server of a home folder
// on a network share without separators, empty for a local one, and
// "UnKnownMachine" when it cannot be found out.
void GetSystemFolders(std::string& program_folder, std::string& db_folder, std::string& backup_folder,
                      std::string& machine_name);

// True when the folder exists (in any case of its name) or could be created;
// creates one level only, and never raises.
bool EnsureDirectory(const std::string& folder);

}  // namespace dk6
