#include "platform/service/pid_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/db/process_identity.h"
#include "tests/support/temp_folder.h"

namespace dk6::service {
namespace {

using testing::TempFolder;

TEST(PidFile, ParsesWhatItWritesAndAnyLineEnd) {
  const PidFileContent content{4242, 987654321, kRunningWord};
  EXPECT_EQ(FormatPidFile(content), "4242\n987654321\nRUNNING\n");
  EXPECT_EQ(ParsePidFile(FormatPidFile(content)), content);
  EXPECT_EQ(ParsePidFile("4242\r\n987654321\r\nRUNNING\r\n"), content);
  EXPECT_EQ(ParsePidFile("4242\r987654321\rRUNNING"), content);
}

TEST(PidFile, RefusesTextThatIsNoPidFile) {
  const char* texts[] = {
      "",
      "4242\n",
      "4242\n100\n",            // no state
      "4242\n100\n\n",          // empty state
      "0\n100\nRUNNING\n",      // pid 0 would signal the whole process group
      "-1\n100\nRUNNING\n",     // pid -1 would signal every process
      "42x\n100\nRUNNING\n",
      " 42\n100\nRUNNING\n",
      "42\n\nRUNNING\n",
      "42\n-5\nRUNNING\n",
      "99999999999999999999\n1\nRUNNING\n",
  };
  for (const char* text : texts) EXPECT_FALSE(ParsePidFile(text)) << '"' << text << '"';
}

TEST(PidFile, WriteCreatesTheFolderAndLeavesNoTemporaryFile) {
  TempFolder home;
  const std::string path = home / "Run/DK6Server.pid";
  WritePidFile(path, {12, 34, kStartPendingWord});
  WritePidFile(path, {12, 34, kRunningWord});
  EXPECT_EQ(testing::ReadText(path), "12\n34\nRUNNING\n");
  EXPECT_EQ(testing::AllNames(home / "Run"), std::vector<std::string>{"DK6Server.pid"});
}

TEST(PidFile, ReadsMissingOddAndUnreadableFilesAsNone) {
  TempFolder home;
  int error = -1;
  EXPECT_FALSE(ReadPidFile(home / "missing.pid", &error));
  EXPECT_EQ(error, 0);

  // A FIFO in place of the file must not block the reader.
  ASSERT_EQ(mkfifo((home / "fifo.pid").c_str(), 0600), 0);
  EXPECT_FALSE(ReadPidFile(home / "fifo.pid", &error));

  if (geteuid() != 0) {
    const std::string locked = home.Write("locked.pid", "1\n2\nRUNNING\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_FALSE(ReadPidFile(locked, &error));
    EXPECT_EQ(error, EACCES);
  }
}

TEST(PidFile, NamesLiveProcessOnlyWithTheSameStartTime) {
  const db::ProcessIdentity self = db::CurrentProcess();
  EXPECT_TRUE(NamesLiveProcess({self.pid, self.start, kRunningWord}));
  EXPECT_FALSE(NamesLiveProcess({self.pid, self.start + 1, kRunningWord}));  // the pid was reused
  EXPECT_FALSE(NamesLiveProcess({0x3fffffff, self.start, kRunningWord}));    // above any pid_max
}

}  // namespace
}  // namespace dk6::service
