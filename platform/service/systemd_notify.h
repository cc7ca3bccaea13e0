// The systemd notify protocol: one datagram per message ("READY=1",
// "STOPPING=1", "STATUS=...") to the AF_UNIX socket named by NOTIFY_SOCKET.
#pragma once

#include <string>
#include <string_view>

namespace dk6::service {

// The socket named by NOTIFY_SOCKET; empty when not run by systemd.
std::string NotifySocketFromEnvironment();

// Sends one message; 0 or an errno. A name starting with "@" is an abstract
// socket; any other name must be an absolute path (EINVAL otherwise).
int SendNotify(const std::string& socket_name, std::string_view message);

}  // namespace dk6::service
