#include "platform/os/drop_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace dk6::os {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::WriteText;

FileTime ModifiedOf(const std::string& path) { return StatPath(path)->modified; }

TEST(IsFileReady, WaitsForTheSettleTime) {
  TempFolder folder;
  const std::string file = folder / "import.xml";
  WriteText(file, "<x/>");
  const FileTime modified = ModifiedOf(file);

  EXPECT_FALSE(IsFileReady(file, modified));
  EXPECT_FALSE(IsFileReady(file, modified + kDropSettleTime - 1ms));
  EXPECT_TRUE(IsFileReady(file, modified + kDropSettleTime));
  EXPECT_TRUE(IsFileReady(file, modified + 3s));
  EXPECT_FALSE(IsFileReady(file, modified - 1h));  // modified "in the future"
}

TEST(IsFileReady, AcceptsOnlyRegularFilesThatCanBeOpened) {
  TempFolder folder;
  const std::string file = folder / "import.xml";
  WriteText(file, "<x/>");
  const FileTime later = ModifiedOf(file) + 1h;

  const std::string link = folder / "link.xml";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  const std::string sub = folder / "Sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
  // A pipe would block a plain open for reading until a writer comes.
  const std::string pipe = folder / "pipe.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);

  EXPECT_TRUE(IsFileReady(file, later));
  EXPECT_FALSE(IsFileReady(link, later));
  EXPECT_FALSE(IsFileReady(sub, later));
  EXPECT_FALSE(IsFileReady(pipe, later));
  EXPECT_FALSE(IsFileReady(folder / "missing.xml", later));
}

TEST(ActedFileMemory, RemembersAFileOnlyWhileItStaysTheSame) {
  TempFolder folder;
  const std::string file = folder / "request.txt";
  WriteText(file, "abc");

  ActedFileMemory memory;
  EXPECT_FALSE(memory.IsRemembered(file));
  memory.Remember(file);
  EXPECT_TRUE(memory.IsRemembered(file));
  EXPECT_FALSE(memory.IsRemembered(folder / "other.txt"));

  // Same size, new modification time: a new file.
  const timespec times[2] = {{0, UTIME_OMIT}, {1577880000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_FALSE(memory.IsRemembered(file));

  memory.Remember(file);
  EXPECT_TRUE(memory.IsRemembered(file));
  // New content of another size, time put back: still a new file.
  WriteText(file, "abcd");
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_FALSE(memory.IsRemembered(file));

  memory.Remember(file);
  memory.Forget(file);
  EXPECT_FALSE(memory.IsRemembered(file));

  // Gone and dropped again later under the same name: a new file too.
  memory.Remember(file);
  ASSERT_EQ(unlink(file.c_str()), 0);
  EXPECT_FALSE(memory.IsRemembered(file));
}

}  // namespace
}  // namespace dk6::os
