#include "platform/os/host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace dk6::os {
namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes blanks, tabs, newlines and backslashes as "\ooo".
std::string DecodeOctal(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

struct Mount {
  std::string point;
  std::string type;
  std::string source;
};

// Fields: id, parent, major:minor, root, mount point, options, optional
// fields up to a lone "-", then file system type and source.
std::optional<Mount> ParseMountLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  for (size_t i = 6; i + 2 < fields.size(); ++i) {
    if (fields[i] == "-") return Mount{DecodeOctal(fields[4]), std::string{fields[i + 1]}, DecodeOctal(fields[i + 2])};
  }
  return std::nullopt;
}

// On a component boundary: "/mnt/share" holds "/mnt/share/x" but not
// "/mnt/share2".
bool Holds(std::string_view mount_point, std::string_view path) {
  if (!path.starts_with(mount_point)) return false;
  return mount_point == "/" || path.size() == mount_point.size() || path[mount_point.size()] == '/';
}

std::string WithoutTrailingSlashes(std::string text) {
  while (text.size() > 2 && text.back() == '/') text.pop_back();
  return text;
}

std::string RemoteName(const Mount& mount) {
  if (mount.type == "cifs" || mount.type == "smb3" || mount.type == "smbfs") {
    std::string unc = mount.source;
    for (char& c : unc) {
      if (c == '\\') c = '/';
    }
    return WithoutTrailingSlashes(unc);
  }
  if (mount.type == "nfs" || mount.type == "nfs4") {
    // ":/" rather than the first ":", which may belong to an IPv6 address.
    const size_t colon = mount.source.find(":/");
    if (colon == std::string::npos) return {};
    return WithoutTrailingSlashes("//" + mount.source.substr(0, colon) + mount.source.substr(colon + 1));
  }
  return {};
}

}  // namespace

std::string ShortHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  const std::string_view text{name};
  return std::string{text.substr(0, text.find('.'))};
}

std::string FirstNonLoopbackIPv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner{list, &freeifaddrs};
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface that is down still lists its address but cannot be reached.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP)) continue;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    if ((ntohl(address.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &address, text, sizeof text)) return text;
  }
  return {};
}

std::optional<uint64_t> FreeDiskBytes(const std::string& path) {
  struct statvfs fs;
  if (statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string RemoteSourceIn(const std::string& mountinfo, const std::string& path) {
  std::optional<Mount> best;
  std::string_view rest{mountinfo};
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::optional<Mount> mount = ParseMountLine(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // ">=": a later mount on the same point hides the earlier one.
    if (mount && Holds(mount->point, path) && (!best || mount->point.size() >= best->point.size())) best = mount;
  }
  return best ? RemoteName(*best) : std::string{};
}

std::string RemoteSourceOf(const std::string& path) {
  // Symbolic links are resolved first: the mount that matters is the one the
  // data lives on. The path need not exist yet.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  std::ifstream file{"/proc/self/mountinfo"};
  const std::string mountinfo{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
  return RemoteSourceIn(mountinfo, error ? path : real.string());
}

}  // namespace dk6::os
