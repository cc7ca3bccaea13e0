#include "platform/sip/file_recorder.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace dk6::sip {
namespace {

std::string Bytes(char c, size_t n) { return std::string(n, c); }

int Put(FileRecorder& recorder, uint32_t timestamp, const std::string& samples, uint32_t ssrc = 1) {
  return recorder.Write(ssrc, timestamp, reinterpret_cast<const uint8_t*>(samples.data()), samples.size());
}

TEST(FileRecorderTest, LatePacketsFillTheirGapButNeverReachBeforeTheRecordingStarted) {
  dk6::testing::TempFolder temp;
  const std::string file = temp.Write("rec.ul", Bytes('o', 10));
  FileRecorder recorder;
  ASSERT_EQ(recorder.Open(file, 10), 0);
  ASSERT_EQ(Put(recorder, 1000, Bytes('a', 4)), 0);
  ASSERT_EQ(Put(recorder, 1008, Bytes('c', 4)), 0);  // 4 samples missing
  ASSERT_EQ(Put(recorder, 1004, Bytes('b', 4)), 0);  // and here they are
  ASSERT_EQ(Put(recorder, 990, Bytes('z', 4)), 0);   // wholly before the start: dropped
  ASSERT_EQ(Put(recorder, 998, Bytes('y', 4)), 0);   // half before the start: its second half lands
  ASSERT_EQ(Put(recorder, 1016, Bytes('d', 2)), 0);  // four more samples missing
  EXPECT_EQ(recorder.bytes_written(), 18);
  ASSERT_EQ(recorder.Close(), 0);
  EXPECT_FALSE(recorder.active());
  EXPECT_EQ(dk6::testing::ReadText(file), Bytes('o', 10) + "yyaabbbbcccc" + Bytes('\xFF', 4) + "dd");
}

TEST(FileRecorderTest, AGapLongerThanASecondIsNotFilled) {
  dk6::testing::TempFolder temp;
  FileRecorder recorder;
  ASSERT_EQ(recorder.Open(temp / "rec.ul", 0), 0);
  ASSERT_EQ(Put(recorder, 0, Bytes('a', 160)), 0);
  ASSERT_EQ(Put(recorder, 160 + FileRecorder::kMaxGapSamples, Bytes('b', 160)), 0);          // just a second: filled
  ASSERT_EQ(Put(recorder, 480 + 2 * FileRecorder::kMaxGapSamples + 1, Bytes('c', 160)), 0);  // longer: not filled
  ASSERT_EQ(recorder.Close(), 0);
  EXPECT_EQ(dk6::testing::ReadText(temp / "rec.ul"),
            Bytes('a', 160) + Bytes('\xFF', FileRecorder::kMaxGapSamples) + Bytes('b', 160) + Bytes('c', 160));
}

TEST(FileRecorderTest, ALatePacketFindsItsPlaceAlsoWhenItsSurroundingsAreInTheFileAlready) {
  dk6::testing::TempFolder temp;
  FileRecorder recorder;
  ASSERT_EQ(recorder.Open(temp / "rec.ul", 0), 0);
  std::string expected;
  for (int i = 0; i < 56; ++i) {
    const std::string frame = Bytes(static_cast<char>('A' + i % 50), 160);
    expected += frame;
    if (i != 45) {  // this one comes late, after its neighbours have reached the file
      ASSERT_EQ(Put(recorder, 160u * static_cast<uint32_t>(i), frame), 0);
    }
  }
  ASSERT_EQ(Put(recorder, 160u * 45, Bytes(static_cast<char>('A' + 45), 160)), 0);
  ASSERT_EQ(Put(recorder, 160u * 56, Bytes('z', 160)), 0);
  EXPECT_EQ(recorder.bytes_written(), 57 * 160);
  ASSERT_EQ(recorder.Close(), 0);
  EXPECT_EQ(dk6::testing::ReadText(temp / "rec.ul"), expected + Bytes('z', 160));
}

TEST(FileRecorderTest, OpenFailsOnAFolderAndOnAMissingFolder) {
  dk6::testing::TempFolder temp;
  FileRecorder recorder;
  EXPECT_NE(recorder.Open(temp.path(), 0), 0);
  EXPECT_NE(recorder.Open(temp / "missing/rec.ul", 0), 0);
  EXPECT_FALSE(recorder.active());
  EXPECT_EQ(Put(recorder, 0, "x"), 0);  // nothing open: nothing happens
}

}  // namespace
}  // namespace dk6::sip
