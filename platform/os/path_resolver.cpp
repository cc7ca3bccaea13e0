#include "platform/os/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/os/name_match.h"

namespace dk6::os {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const std::string& folder) { return DirHandle{opendir(folder.empty() ? "." : folder.c_str())}; }

std::string Join(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// The entry of the folder spelled like name in any case: the exact spelling
// when it exists, else the first such entry in byte order so that the answer
// does not depend on the order of the folder. Empty when there is none.
std::string FindEntry(const std::string& folder, std::string_view name) {
  struct stat st;
  if (name == "." || name == ".." || lstat(Join(folder, name).c_str(), &st) == 0) return std::string{name};
  DirHandle dir = OpenFolder(folder);
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view candidate{entry->d_name};
    if (SameNameNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

enum class EntryKind { kFile, kFolder, kUnusable };

// Symbolic links count as what they point to; dangling ones are unusable.
EntryKind KindOf(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return EntryKind::kFolder;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::kFile;
  struct stat st;
  if (fstatat(dirfd(dir), entry.d_name, &st, 0) != 0) return EntryKind::kUnusable;
  return S_ISDIR(st.st_mode) ? EntryKind::kFolder : EntryKind::kFile;
}

}  // namespace

std::string ResolveNoCase(std::string_view path) {
  const bool absolute = !path.empty() && IsSeparator(path.front());
  std::string resolved = absolute ? "/" : "";
  size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsSeparator(path[pos])) ++pos;
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end == pos) break;
    const std::string_view part = path.substr(pos, end - pos);
    // Below a missing component nothing is found, so the rest keeps the
    // spelling asked for.
    const std::string found = FindEntry(resolved, part);
    resolved = Join(resolved, found.empty() ? part : found);
    pos = end;
  }
  if (!path.empty() && IsSeparator(path.back()) && !resolved.ends_with('/')) resolved += '/';
  return resolved;
}

std::vector<std::string> ListMatching(std::string_view folder, std::string_view mask, MaskSearch options) {
  std::vector<std::string> names;
  DirHandle dir = OpenFolder(ResolveNoCase(folder));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name{entry->d_name};
    if (name.starts_with('.') || !MatchesMask(name, mask)) continue;
    const EntryKind kind = KindOf(dir.get(), *entry);
    if (kind == EntryKind::kFile || (kind == EntryKind::kFolder && options.include_folders)) {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dk6::os
