#include "platform/os/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "tests/support/temp_folder.h"

namespace dk6::os {
namespace {

using testing::AllNames;
using testing::ModeOf;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;
using Names = std::vector<std::string>;

// Runs the call, expects std::system_error with the errno, and returns what().
template <typename Call>
std::string ExpectError(int expected_errno, Call call) {
  try {
    call();
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), expected_errno) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "no std::system_error";
  return {};
}

// An old, odd modification time with nanoseconds, so that a copy that does
// not keep it cannot pass by chance.
constexpr timespec kOldTime{1577880000, 123456789};

void SetModified(const std::string& path, timespec when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

void ExpectSameTime(timespec a, timespec b) {
  EXPECT_EQ(a.tv_sec, b.tv_sec);
  EXPECT_EQ(a.tv_nsec, b.tv_nsec);
}

TEST(StatPath, DescribesFilesAndFolders) {
  TempFolder folder;
  const std::string file = folder / "a.txt";
  WriteText(file, "12345");
  SetModified(file, kOldTime);

  const auto facts = StatPath(file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 5u);
  EXPECT_TRUE(facts->regular);
  EXPECT_FALSE(facts->folder);
  EXPECT_EQ(facts->modified,
            FileTime{std::chrono::seconds{kOldTime.tv_sec} + std::chrono::nanoseconds{kOldTime.tv_nsec}});

  const auto folder_facts = StatPath(folder.path());
  ASSERT_TRUE(folder_facts);
  EXPECT_TRUE(folder_facts->folder);
  EXPECT_FALSE(folder_facts->regular);
  EXPECT_FALSE(StatPath(folder / "missing"));
}

TEST(SetReadOnly, TogglesOnlyTheOwnerWriteBit) {
  TempFolder folder;
  const std::string file = folder / "a.txt";
  WriteText(file, "x");
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);

  EXPECT_TRUE(SetReadOnly(file, true));
  EXPECT_EQ(ModeOf(file), 0464u);
  EXPECT_TRUE(StatPath(file)->read_only);
  EXPECT_TRUE(SetReadOnly(file, false));
  EXPECT_EQ(ModeOf(file), 0664u);
  EXPECT_FALSE(StatPath(file)->read_only);
  EXPECT_FALSE(SetReadOnly(folder / "missing", true));
}

TEST(WriteFileAtomic, ReplacesContentKeepingModeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string file = folder / "DK6.XML";
  WriteText(file, "old content that is longer");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);

  WriteFileAtomic(file, "new\r\n");
  EXPECT_EQ(ReadText(file), "new\r\n");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(AllNames(folder.path()), Names{"DK6.XML"});
}

TEST(WriteFileAtomic, NewFileGetsTheUmaskMode) {
  TempFolder folder;
  const mode_t old_umask = umask(027);
  WriteFileAtomic(folder / "new.txt", "");
  umask(old_umask);
  EXPECT_EQ(ModeOf(folder / "new.txt"), 0640u);
  EXPECT_EQ(ReadText(folder / "new.txt"), "");
}

TEST(WriteFileAtomic, FailureRaisesAndLeavesTheTargetAsItWas) {
  TempFolder folder;

  // The folder does not exist.
  const std::string lost = folder / "Missing/a.txt";
  EXPECT_NE(ExpectError(ENOENT, [&] { WriteFileAtomic(lost, "x"); }).find("WriteFileAtomic '" + lost + "'"),
            std::string::npos);

  // The target is a folder: the rename fails after the data was written.
  ASSERT_EQ(mkdir((folder / "Jobs").c_str(), 0777), 0);
  EXPECT_NE(ExpectError(EISDIR, [&] { WriteFileAtomic(folder / "Jobs", "x"); }).find(folder / "Jobs"),
            std::string::npos);
  EXPECT_TRUE(StatPath(folder / "Jobs")->folder);
  EXPECT_EQ(AllNames(folder.path()), Names{"Jobs"});
}

// A file size limit stops the write half-way, for root too.
TEST(WriteFileAtomic, WriteStoppedHalfWayKeepsTheOldFile) {
  TempFolder folder;
  const std::string file = folder / "a.txt";
  WriteText(file, "old");

  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 1024;
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectError(EFBIG, [&] { WriteFileAtomic(file, std::string(4096, 'n')); });
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(ReadText(file), "old");
  EXPECT_EQ(AllNames(folder.path()), Names{"a.txt"});
}

TEST(MoveFile, RenamesAndRefusesAnExistingTargetUnlessReplacing) {
  TempFolder folder;
  const std::string a = folder / "a.wav";
  const std::string b = folder / "b.wav";
  WriteText(a, "A");
  MoveFile(a, b, false);
  EXPECT_EQ(ReadText(b), "A");
  EXPECT_FALSE(StatPath(a));

  WriteText(a, "new A");
  ExpectError(EEXIST, [&] { MoveFile(a, b, false); });
  EXPECT_EQ(ReadText(a), "new A");
  EXPECT_EQ(ReadText(b), "A");

  MoveFile(a, b, true);
  EXPECT_EQ(ReadText(b), "new A");
  EXPECT_EQ(AllNames(folder.path()), Names{"b.wav"});

  ExpectError(ENOENT, [&] { MoveFile(a, b, true); });
}

class CrossDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat tmp {};
    struct stat shm {};
    if (stat("/dev/shm", &shm) != 0 || stat(local.path().c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev) {
      GTEST_SKIP() << "/dev/shm is not a file system of its own here";
    }
    other.emplace("/dev/shm");
  }
  TempFolder local;
  std::optional<TempFolder> other;
};

TEST_F(CrossDeviceTest, MoveCopiesKeepingModeAndTimeThenRemovesTheSource) {
  const std::string from = local / "J1.wav";
  const std::string to = *other / "J1.wav";
  WriteText(from, std::string(200000, 'w'));
  ASSERT_EQ(chmod(from.c_str(), 0604), 0);
  SetModified(from, kOldTime);

  MoveFile(from, to, false);
  EXPECT_FALSE(StatPath(from));
  EXPECT_EQ(ReadText(to), std::string(200000, 'w'));
  EXPECT_EQ(ModeOf(to), 0604u);
  ExpectSameTime(ModifiedOf(to), kOldTime);
  EXPECT_EQ(AllNames(other->path()), Names{"J1.wav"});
}

TEST_F(CrossDeviceTest, MoveWithoutReplaceRefusesAnExistingTarget) {
  const std::string from = local / "J1.wav";
  const std::string to = *other / "J1.wav";
  WriteText(from, "new");
  WriteText(to, "old");
  ExpectError(EEXIST, [&] { MoveFile(from, to, false); });
  EXPECT_EQ(ReadText(from), "new");
  EXPECT_EQ(ReadText(to), "old");

  MoveFile(from, to, true);
  EXPECT_EQ(ReadText(to), "new");
  EXPECT_FALSE(StatPath(from));
  EXPECT_EQ(AllNames(other->path()), Names{"J1.wav"});
}

TEST(CopyFile, KeepsModeAndTimeAndRefusesAnExistingTarget) {
  TempFolder folder;
  const std::string from = folder / "a.txt";
  const std::string to = folder / "b.txt";
  WriteText(from, "content");
  ASSERT_EQ(chmod(from.c_str(), 0600), 0);
  SetModified(from, kOldTime);

  CopyFile(from, to, false);
  EXPECT_EQ(ReadText(from), "content");
  EXPECT_EQ(ReadText(to), "content");
  EXPECT_EQ(ModeOf(to), 0600u);
  ExpectSameTime(ModifiedOf(to), kOldTime);

  WriteText(to, "other");
  ExpectError(EEXIST, [&] { CopyFile(from, to, false); });
  EXPECT_EQ(ReadText(to), "other");
  CopyFile(from, to, true);
  EXPECT_EQ(ReadText(to), "content");
  EXPECT_EQ(AllNames(folder.path()), (Names{"a.txt", "b.txt"}));

  const std::string what = ExpectError(ENOENT, [&] { CopyFile(folder / "missing", to, true); });
  EXPECT_NE(what.find("CopyFile '" + folder / "missing" + "'"), std::string::npos) << what;
  EXPECT_EQ(ReadText(to), "content");
}

}  // namespace
}  // namespace dk6::os
