#include "foundation/global/change_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/global/home_layout.h"
#include "foundation/util/date_time.h"
#include "foundation/util/number_text.h"
#include "foundation/util/paths.h"
#include "platform/os/path_resolver.h"
#include "platform/os/safe_name.h"
#include "platform/os/unique_fd.h"

namespace dk6 {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::generic_category().message(error);
}

// Creates the record unless it exists. O_EXCL makes the existence test and
// the creation one step, so two threads or programs never both write it;
// "" when the record existed or was written, else the error's message.
std::string CreateRecordOnce(const std::string& path) {
  os::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd.valid()) return errno == EEXIST ? std::string() : ErrnoText("Cannot create", path, errno);
  const std::string line = DateTimeText(Now()) + "\r\n";
  size_t written = 0;
  int error = 0;
  while (written < line.size() && error == 0) {
    const ssize_t n = ::write(fd.get(), line.data() + written, line.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0) error = fd.Close();
  if (error == 0) return {};
  // The record stays even without its line: the journal goes by the name
  // alone, and a writer that found it meanwhile reported the change as
  // recorded.
  return ErrnoText("Cannot write", path, error);
}

void WriteChangeRecord(const std::string& home, const std::string& name, const char* routine, std::string& result) {
  result = "OK";
  try {
    const std::string folder = PathJoin(NativePath(RemoveTrailingBackslash(home)), "Changes");
    if (!EnsureDirectory(folder)) {
      result = std::string(routine) + " Error: Could not create directory for Change Record";
      return;
    }
    const std::string message = CreateRecordOnce(PathJoin(os::ResolveNoCase(folder), name));
    if (!message.empty()) result = std::string(routine) + " Error:" + message;
  } catch (const std::exception& e) {
    result = std::string(routine) + " Error:" + e.what();
  } catch (...) {
    result = std::string(routine) + " Error:unknown error";
  }
}

std::string PartitionText(int32_t partition) { return ZeroPad(IntToText(partition), 2); }

}  // namespace

void CreateChangeRecord(const std::string& home, int32_t job, std::string& result) {
  WriteChangeRecord(home, std::to_string(job) + ".chg", "CreateChangeRecord", result);
}

void CreatePatientChangeRecord(const std::string& home, std::string_view patient_key, int32_t partition,
                               std::string& result) {
  WriteChangeRecord(home, "P" + PartitionText(partition) + "_" + os::SafeNamePart(patient_key) + ".cmp",
                    "CreatePatientChangeRecord", result);
}

void CreateOrderNoChangeRecord(const std::string& home, std::string_view order_no, int32_t partition,
                               std::string& result) {
  WriteChangeRecord(home, "N" + PartitionText(partition) + "_" + os::SafeNamePart(order_no) + ".cmp",
                    "CreateOrderNoChangeRecord", result);
}

}  // namespace dk6
