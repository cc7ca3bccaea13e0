// Points the home folder at a test's folder for the scope, then back.
#pragma once

#include <string>

#include "platform/os/home_folder.h"

namespace dk6 {

class HomeFolderScope {
 public:
  explicit HomeFolderScope(const std::string& folder) : previous_(os::HomeFolder()) { os::SetHomeFolder(folder); }
  HomeFolderScope(const HomeFolderScope&) = delete;
  HomeFolderScope& operator=(const HomeFolderScope&) = delete;
  ~HomeFolderScope() { os::SetHomeFolder(previous_); }

 private:
  std::string previous_;
};

}  // namespace dk6
