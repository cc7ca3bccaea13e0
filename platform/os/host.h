// Facts about this machine and this process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dk6::os {

// The short host name (cut at the first "."); empty when it cannot be read.
std::string ShortHostName();

// Dotted text of the first IPv4 address of the interfaces that is not in
// 127.0.0.0/8, in interface order; empty when there is none.
std::string FirstNonLoopbackIPv4();

// Bytes available to this process on the file system holding the path.
std::optional<uint64_t> FreeDiskBytes(const std::string& path);

// Absolute path of the running executable.
std::string ExecutablePath();

// The remote source of the network file system that holds the path, written
// "//server/share" (SMB: as mounted; NFS "server:/export" becomes
// "//server/export"); empty for local file systems.
std::string RemoteSourceOf(const std::string& path);

// The same, for a given /proc/self/mountinfo text (for tests).
std::string RemoteSourceIn(const std::string& mountinfo, const std::string& path);

}  // namespace dk6::os
