#include "platform/service/systemd_notify.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/os/unique_fd.h"

namespace dk6::service {

std::string NotifySocketFromEnvironment() {
  const char* name = std::getenv("NOTIFY_SOCKET");
  return name ? name : "";
}

int SendNotify(const std::string& socket_name, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool abstract = socket_name.starts_with('@');
  if (!abstract && !socket_name.starts_with('/')) return EINVAL;
  // A path needs room for its terminating zero; an abstract name does not.
  if (socket_name.size() + (abstract ? 0 : 1) > sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path, socket_name.data(), socket_name.size());
  if (abstract) address.sun_path[0] = '\0';
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_name.size());

  const os::UniqueFd fd{socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
  if (!fd.valid()) return errno;
  ssize_t sent = 0;
  do {
    sent = sendto(fd.get(), message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                  length);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? errno : 0;
}

}  // namespace dk6::service
