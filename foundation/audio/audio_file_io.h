// File access shared by the audio readers and writers.
//
// Existing files are looked up without regard to case, and only regular files
// are opened (a FIFO or device dropped into an import folder must not block
// or feed a reader for ever). Files that other programs or threads pick up
// are written under a hidden temporary name and renamed into place when
// complete, so a reader never sees half of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace dk6 {

// Opens an existing regular file for reading, or for reading and writing;
// an invalid descriptor with errno set on failure.
os::UniqueFd OpenAudioFile(std::string_view file, bool read_only);

// Reads until `count` bytes or the end of the file; the bytes read, or -1
// with errno set.
int64_t ReadUpTo(int fd, void* buffer, size_t count);

// Appends at most `count` bytes to `out`, growing it only by what the file
// really holds (sizes claimed by a file are never allocated up front); the
// bytes appended, or -1 with errno set.
int64_t ReadAppend(int fd, uint64_t count, std::string& out);

// Writes everything; false with errno set.
bool WriteAll(int fd, const void* data, size_t count);
inline bool WriteAll(int fd, std::string_view data) { return WriteAll(fd, data.data(), data.size()); }

// Copies exactly `count` bytes from the current offsets. On failure `error`
// is the errno, or 0 when the source ended early (it shrank under us, so a
// header written for `count` bytes would lie).
bool CopyExactly(int from, int to, uint64_t count, int& error);

// Moves to an absolute offset; false with errno set.
bool SeekTo(int fd, uint64_t offset);
// Moves forward from the current offset (past the end is allowed).
bool SeekForward(int fd, uint64_t count);

// Size of an open file; -1 with errno set.
int64_t SizeOf(int fd);

// A file written under a hidden temporary name beside its target, opened for
// reading and writing, and renamed over the target by Commit(). Dropped
// without Commit(), the temporary file is removed and the target is left as
// it was.
class TargetFile {
 public:
  TargetFile() = default;
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;
  ~TargetFile();

  // False with errno set when the temporary file cannot be created.
  bool Create(std::string_view file);
  int fd() const { return fd_.get(); }
  // Flushes the file to disk and renames it over the target; 0 or the errno.
  int Commit();

 private:
  std::string target_;
  std::string temp_;
  os::UniqueFd fd_;
};

}  // namespace dk6
