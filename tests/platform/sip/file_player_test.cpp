#include "platform/sip/file_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "platform/sip/file_recorder.h"
#include "tests/support/temp_folder.h"

namespace dk6::sip {
namespace {

TEST(FilePlayerTest, FramesComeFromTheOffsetAndTheLastOneIsPaddedWithSilence) {
  dk6::testing::TempFolder temp;
  std::string content;
  for (int i = 0; i < 20000; ++i) content += static_cast<char>(i % 200);  // longer than one read
  const std::string file = temp.Write("p.ul", content);
  FilePlayer player;
  ASSERT_EQ(player.Open(file, 35), 0);
  EXPECT_FALSE(player.at_end());
  std::string played;
  uint8_t frame[160];
  size_t from_file = 0;
  while ((from_file = player.NextFrame(frame, sizeof frame)) == sizeof frame)
    played.append(reinterpret_cast<char*>(frame), 160);
  played.append(reinterpret_cast<char*>(frame), from_file);
  EXPECT_EQ(played, content.substr(35));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame) + from_file, 160 - from_file),
            std::string(160 - from_file, '\xFF'));
  EXPECT_EQ(player.bytes_sent(), 20000 - 35);
  EXPECT_EQ(player.Close(), 20000 - 35);
}

TEST(FilePlayerTest, AnOffsetAtOrBeyondTheEndLeavesNothingToPlay) {
  dk6::testing::TempFolder temp;
  const std::string file = temp.Write("p.ul", std::string(100, 'x'));
  FilePlayer player;
  for (int64_t offset : {100, 5000}) {
    ASSERT_EQ(player.Open(file, offset), 0);
    EXPECT_TRUE(player.at_end());
  }
  ASSERT_EQ(player.Open(file, -20), 0);  // counts as the start
  uint8_t frame[160];
  EXPECT_EQ(player.NextFrame(frame, sizeof frame), 100u);
  EXPECT_NE(player.Open(temp / "none.ul", 0), 0);
  EXPECT_FALSE(player.active());
}

// A FIFO is no audio file: both are refused at once, rather than hanging the
// stack thread in open() until someone opens the other end.
TEST(FilePlayerTest, PlayAndRecordRefuseAFifoWithoutWaitingForItsOtherEnd) {
  dk6::testing::TempFolder temp;
  const std::string fifo = temp / "pipe.ul";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto opens = {
      +[](const std::string& path) { return FilePlayer{}.Open(path, 0); },
      +[](const std::string& path) { return FileRecorder{}.Open(path, 0); },
  };
  for (auto open : opens) {
    auto result = std::async(std::launch::async, open, fifo);
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Open hangs: release it through the other end, then fail.
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      result.wait();
      if (reader >= 0) ::close(reader);
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "opening a FIFO blocked";
      continue;
    }
    EXPECT_NE(result.get(), 0);
  }
}

}  // namespace
}  // namespace dk6::sip
