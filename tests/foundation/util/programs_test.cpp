#include "foundation/util/programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

std::string Script(const TempFolder& dir, const std::string& name, const std::string& body) {
  std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(ExecuteProgram, WaitsForTheExitCodeInTheProgramsFolder) {
  TempFolder dir;
  std::string program = Script(dir, "bin/tool", "pwd > where.txt; echo \"$1|$2\" > args.txt; exit 3");
  uint16_t result = 99;
  ExecuteProgram(program, "/Auto \"two words\"", true, result);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(TempFolder::Read(dir / "bin/where.txt"), dir / "bin\n");
  EXPECT_EQ(TempFolder::Read(dir / "bin/args.txt"), "/Auto|two words\n");
}

TEST(ExecuteProgram, ReportsAProgramThatCannotStart) {
  TempFolder dir;
  uint16_t result = 0;
  ExecuteProgram(dir / "missing", "", true, result);
  EXPECT_EQ(result, ENOENT);
  std::string not_executable = dir.Write("plain.txt", "x");
  RunAndWait(not_executable, "", true, result);
  EXPECT_EQ(result, EACCES);
}

TEST(ExecuteProgram, WithoutWaitLeavesTheResultAndNoZombie) {
  TempFolder dir;
  std::string program = Script(dir, "quick", "echo $$ > pid.txt; exit 0");
  uint16_t result = 1234;
  ExecuteProgram(program, "", false, result);
  EXPECT_EQ(result, 1234);

  RunAndWait(program, "", false, result);
  EXPECT_EQ(result, 0) << "RunAndWait starts from 0";

  // The child ends at once; it must be reaped, not left as a zombie.
  std::string pid;
  for (int i = 0; i < 100 && pid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pid = TempFolder::Read(dir / "pid.txt");
  }
  ASSERT_FALSE(pid.empty());
  pid.pop_back();
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string stat = TempFolder::Read("/proc/" + pid + "/stat");
    gone = stat.empty();
  }
  EXPECT_TRUE(gone) << "child " << pid << " was not reaped";
}

}  // namespace
}  // namespace dk6
