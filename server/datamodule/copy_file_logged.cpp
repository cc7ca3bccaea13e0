// A logged file copy. The copy goes through a temporary file and a rename, so
// a reader of the target (a slave taking the shared configuration) never sees
// half a file.
#include <exception>
#include <string>
#include <system_error>

#include "platform/os/file_ops.h"
#include "platform/os/path_resolver.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

void TDataModule1::CopyFileLogged(const std::string& source, const std::string& target, bool log_success,
                                  std::string_view caller) {
  const std::string failure = std::string(caller) + ":Cound not Copy File From:" + source + " To " + target + " Error: ";
  try {
    os::CopyFile(os::ResolveNoCase(source), os::ResolveNoCase(target), true);
  } catch (const std::system_error& e) {
    AddError(failure + std::to_string(e.code().value()));
    return;
  } catch (const std::exception& e) {
    AddError(failure + e.what());
    return;
  }
  if (!log_success) return;
  const std::string line = std::string(caller) + ":Copy File From:" + source + " To:" + target;
  if (caller == "ProcessChanges") {
    WriteJobsLog(line);
  } else {
    WriteLog(line);
  }
}

}  // namespace dk6
