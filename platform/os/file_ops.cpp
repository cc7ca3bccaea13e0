#include "platform/os/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/os/posix_support.h"

namespace dk6::os {
namespace {


constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

[[noreturn]] void Fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folder so that a rename in it survives a power cut. Best
// effort: the rename has happened already, and a write-only drop folder
// cannot be opened, nor can every file system flush a folder.
void SyncFolder(const std::string& folder) {
  UniqueFd fd{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.valid()) fsync(fd.get());
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Renames without replacing an existing target. Where the file system cannot
// do that (NFS), a hard link gives the same guarantee, since link(2) refuses
// an existing name.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) != 0) {
    const int error = errno;
    unlink(to.c_str());
    return error;
  }
  return 0;
}

// 0 or the errno.
int Place(const std::string& from, const std::string& to, bool replace) {
  if (!replace) return RenameNoReplace(from, to);
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string UniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char text[32];
  std::snprintf(text, sizeof text, ".%x-%08x.tmp", counter.fetch_add(1), static_cast<unsigned>(random()));
  return text;
}

// A hidden file next to the target ("." + name + suffix), so that the final
// rename stays within one file system. It is removed again unless Placed().
class TempFile {
 public:
  TempFile(const std::string& target, mode_t mode, const std::string& what) {
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    // Kept well below NAME_MAX whatever the target's name.
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
      path_ = (folder == "/" ? "/" : folder + "/") + "." + name + UniqueSuffix();
      fd_.Reset(open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (!fd_.valid() && errno != EEXIST) break;
    }
    if (!fd_.valid()) {
      const int error = errno;
      path_.clear();
      Fail(error, what + ": create temporary file");
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // Flushes the content to disk and closes the file; 0 or the errno.
  int Finish() {
    if (fsync(fd_.get()) != 0) return errno;
    return fd_.Close();
  }

  void Placed() { path_.clear(); }

 private:
  std::string path_;
  UniqueFd fd_;
};

// Fills the temporary file with a copy of the source, with its permission
// bits and times, flushed to disk.
void CopyInto(TempFile& temp, const std::string& from, const std::string& what) {
  UniqueFd source{open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st;
  if (!source.valid() || fstat(source.get(), &st) != 0) Fail(errno, what + ": open source");
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(source.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno, what + ": read source");
    }
    if (const int error = WriteAll(temp.fd(), {buffer, static_cast<size_t>(got)})) Fail(error, what + ": write");
  }
  // Times last: every write moves the modification time.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (fchmod(temp.fd(), st.st_mode & kPermissionBits) != 0 || futimens(temp.fd(), times) != 0) {
    Fail(errno, what + ": keep mode and times");
  }
  if (const int error = temp.Finish()) Fail(error, what + ": flush");
}

// Copy-then-place, shared by CopyFile and moves across file systems.
void CopyThrough(const std::string& from, const std::string& to, bool replace, const std::string& what) {
  struct stat st;
  // Refused before a possibly large copy; Place() still decides atomically.
  if (!replace && lstat(to.c_str(), &st) == 0) Fail(EEXIST, what);
  TempFile temp{to, S_IRUSR | S_IWUSR, what};
  CopyInto(temp, from, what);
  if (const int error = Place(temp.path(), to, replace)) Fail(error, what + ": rename into place");
  temp.Placed();
  SyncFolder(FolderOf(to));
}

}  // namespace

std::optional<FileStat> StatPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStat result;
  result.size = static_cast<uint64_t>(st.st_size);
  result.modified = detail::ToFileTime(st.st_mtim);
  result.regular = S_ISREG(st.st_mode);
  result.folder = S_ISDIR(st.st_mode);
  result.read_only = (st.st_mode & S_IWUSR) == 0;
  return result;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
  const std::string what = "WriteFileAtomic " + Quoted(path);
  TempFile temp{path, 0666, what};
  if (const int error = WriteAll(temp.fd(), data)) Fail(error, what + ": write");
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && fchmod(temp.fd(), old.st_mode & kPermissionBits) != 0) {
    Fail(errno, what + ": keep mode");
  }
  if (const int error = temp.Finish()) Fail(error, what + ": flush");
  if (rename(temp.path().c_str(), path.c_str()) != 0) Fail(errno, what + ": rename into place");
  temp.Placed();
  SyncFolder(FolderOf(path));
}

void MoveFile(const std::string& from, const std::string& to, bool replace) {
  const std::string what = "MoveFile " + Quoted(from) + " to " + Quoted(to);
  const int error = Place(from, to, replace);
  if (error == 0) return;
  if (error != EXDEV) Fail(error, what);
  CopyThrough(from, to, replace, what);
  if (unlink(from.c_str()) != 0) {
    // A source left behind would be taken again from its folder, so the
    // copy goes and the move is reported as failed.
    const int unlink_error = errno;
    unlink(to.c_str());
    Fail(unlink_error, what + ": remove source");
  }
}

void CopyFile(const std::string& from, const std::string& to, bool replace) {
  CopyThrough(from, to, replace, "CopyFile " + Quoted(from) + " to " + Quoted(to));
}

bool SetReadOnly(const std::string& path, bool read_only) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const mode_t mode = read_only ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
  return chmod(path.c_str(), mode & 07777) == 0;
}

}  // namespace dk6::os
