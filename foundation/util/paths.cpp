#include "foundation/util/paths.h"

#include "foundation/util/text.h"

namespace dk6 {
namespace {

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Position just after the folder part: after the last separator, else after
// a drive prefix, else 0.
size_t NameStart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
  }
  return HasDrivePrefix(path) ? 2 : 0;
}

std::string FolderOf(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      if (i == 1) return std::string(path.substr(0, 1));  // the root of an absolute path
      return std::string(path.substr(0, i - 1));
    }
  }
  return HasDrivePrefix(path) ? std::string(path.substr(0, 2)) : std::string();
}

std::string WithSeparator(std::string path) {
  if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
  return path;
}

std::string WithoutSeparator(std::string path) {
  if (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string GetPathFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string GetPathFolder(std::string_view path) { return FolderOf(TrimRightText(path)); }

std::string GetFolderPart(std::string_view path) { return FolderOf(TrimText(path)); }

std::string AddDefaultExt(std::string_view name, std::string_view extension) {
  std::string trimmed = TrimRightText(name);
  size_t start = NameStart(trimmed);
  std::string file = UpperText(std::string_view(trimmed).substr(start));
  if (file.find('.') == std::string::npos) file += "." + UpperText(extension);
  return trimmed.substr(0, start) + file;
}

std::string StripExtension(std::string_view name) {
  size_t dot = name.find('.', NameStart(name));
  return std::string(name.substr(0, dot));
}

std::string GetExt3(std::string_view name) {
  size_t dot = name.find('.', NameStart(name));
  if (dot == std::string_view::npos) return {};
  return UpperText(name.substr(dot + 1, 3));
}

std::string AddBackslash(std::string_view path) { return WithSeparator(TrimRightText(path)); }

std::string AppendBackslash(std::string_view path) { return WithSeparator(TrimText(path)); }

std::string StripBackslash(std::string_view path) { return WithoutSeparator(TrimRightText(path)); }

std::string RemoveTrailingBackslash(std::string_view path) { return WithoutSeparator(TrimText(path)); }

std::string NativePath(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined(folder);
  if (!IsPathSeparator(joined.back())) joined += '/';
  while (!name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
  return joined + std::string(name);
}

}  // namespace dk6
