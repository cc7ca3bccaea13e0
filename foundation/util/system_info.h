// What the system needs to know about the machine it runs on.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// The computer name (short host name, at most 255 characters), trimmed, every
// blank replaced by "X"; "CCC" when it cannot be read.
std::string GetComputerNameStr();

// Dotted text of the first IPv4 address of the interfaces outside
// 127.0.0.0/8; "127.0.0.1" when there is none.
std::string GetLocalIP();

// The version of one of our own programs as four numbers joined by "."
// (the running executable carries the build's version); "0.0.0.0" for any
// other file.
std::string GetFileVersionText(std::string_view file);

// Today's weekday in English, "Sunday" .. "Saturday".
std::string DayOfWeekName();

// The remote name ("//server/share") of the network file system that holds
// the absolute path; empty for local files and for other paths.
std::string GetDriveRemoteName(std::string_view path);

// The leading "\\server" (or "//server") of a UNC path; an absolute local
// path is first replaced by its network source (GetDriveRemoteName); empty
// for anything else.
std::string GetUNCServer(std::string_view path);

}  // namespace dk6
