// Whole-file writes, moves and copies that never leave a half-written target.
//
// Failures raise std::system_error whose what() names the operation and the
// path; the target is then left as it was before the call.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dk6::os {

using FileTime = std::chrono::system_clock::time_point;

struct FileStat {
  uint64_t size = 0;
  FileTime modified;
  bool regular = false;
  bool folder = false;
  bool read_only = false;  // no owner write permission
};

// Facts of an existing path (symbolic links are followed); empty when missing.
std::optional<FileStat> StatPath(const std::string& path);

// Replaces the file's content atomically: writes a hidden temporary file in
// the same folder, flushes it to disk, renames it over the target and flushes
// the folder. An existing target keeps its permission bits. On any failure
// the temporary file is removed and the old target is untouched.
void WriteFileAtomic(const std::string& path, std::string_view data);

// Moves a file. Within one file system this is a rename; across file systems
// the file is copied (keeping permission bits and modification time), flushed,
// renamed into place and then the source is removed; when the source cannot
// be removed, the copy is removed again and the move fails. Without replace an
// existing target is an error (EEXIST) and stays untouched.
void MoveFile(const std::string& from, const std::string& to, bool replace);

// Copies a file through a temporary file in the target's folder, keeping the
// permission bits and the modification time. Without replace an existing
// target is an error (EEXIST) and stays untouched.
void CopyFile(const std::string& from, const std::string& to, bool replace);

// Read-only is the absence of the owner's write permission.
bool SetReadOnly(const std::string& path, bool read_only);

}  // namespace dk6::os
