// Where a history line goes among m1..m4, and how it is written.
#include "foundation/global/job_memo.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/tables/table_classes.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;
using Blocks = std::array<std::string, 4>;

// 12/04/2018 09:05:30
const TDateTime kWhen = EncodeDateTime({2018, 12, 4, 9, 5, 30, 0});
const std::string kStamp = "12/04/18 09:05:30 ";  // 18 characters before the text

class JobMemo : public ::testing::Test {
 protected:
  void SetUp() override { jobs_.OpenTable(0, folder_.path()); }

  void Fill(const Blocks& blocks) {
    jobs_.Append();
    for (size_t i = 0; i < blocks.size(); ++i) jobs_.FieldByName("m" + std::to_string(i + 1)).SetAsString(blocks[i]);
  }
  Blocks Read() {
    Blocks blocks;
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = jobs_.FieldByName("m" + std::to_string(i + 1)).AsString();
    return blocks;
  }

  TempFolder folder_;
  Jobs_Table jobs_;
};

// The whole line for a text: stamp, text, CR LF; its length is 20 + text.
std::string Line(const std::string& text) { return kStamp + text + "\r\n"; }

TEST_F(JobMemo, TheLineGoesToTheFirstBlockWithRoomWhoseNextBlockIsEmpty) {
  const std::string a200(200, 'a'), b200(200, 'b'), c200(200, 'c'), d200(200, 'd');
  const std::string a180(180, 'a');
  const std::string a240(240, 'a'), b240(240, 'b'), c240(240, 'c'), d240(240, 'd');
  const std::string t40(40, 't'), t49(49, 't'), t50(50, 't');
  struct Case {
    const char* name;
    Blocks before;
    std::string text;
    Blocks after;
  };
  const Case cases[] = {
      {"empty history", {}, "first", {Line("first"), "", "", ""}},
      {"200 + 60 is above 249", {a200, "", "", ""}, t40, {a200, Line(t40), "", ""}},
      {"180 + 69 fits exactly", {a180, "", "", ""}, t49, {a180 + Line(t49), "", "", ""}},
      {"180 + 70 does not", {a180, "", "", ""}, t50, {a180, Line(t50), "", ""}},
      {"room in m1 but m2 is used", {"short", b200, "", ""}, "x", {"short", b200 + Line("x"), "", ""}},
      {"only m4 has room", {a240, b240, c240, d200}, "x", {a240, b240, c240, d200 + Line("x")}},
      {"all full: the oldest block goes", {a240, b240, c240, d240}, "new", {b240, c240, d240, Line("new")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.before);
    AppendJobMemo(jobs_, c.text, kWhen);
    EXPECT_EQ(Read(), c.after);
    jobs_.Cancel();
  }
}

TEST_F(JobMemo, ALineKeepsAtMost80CharactersBeforeItsLineEnd) {
  struct Case {
    size_t text_length;
    size_t kept;  // characters of the text in the stored line
  };
  const Case cases[] = {
      {100, 62},  // cut to 80 characters of stamp and text
      {63, 62},
      {62, 62},   // 80 exactly: kept whole
      {61, 61},   // 79: kept whole, with no stray CR before the line end
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_length);
    const std::string text(c.text_length, 'x');
    Fill({});
    AppendJobMemo(jobs_, text, kWhen);
    EXPECT_EQ(Read()[0], kStamp + text.substr(0, c.kept) + "\r\n");
    jobs_.Cancel();
  }
}

TEST_F(JobMemo, LinesAccumulateAndArePostedByTheCaller) {
  Fill({});
  jobs_.FieldByName("job").SetAsInteger(9);
  AppendJobMemo(jobs_, "Created", kWhen);
  AppendJobMemo(jobs_, "Status W", kWhen + 1.0);
  jobs_.Post();
  jobs_.First();
  EXPECT_EQ(Read()[0], "12/04/18 09:05:30 Created\r\n12/05/18 09:05:30 Status W\r\n");
}

TEST_F(JobMemo, ErrorsAreSwallowed) {
  // Not in edit mode: the fields refuse the values, the caller goes on.
  EXPECT_NO_THROW(AppendJobMemo(jobs_, "text", kWhen));
  EXPECT_TRUE(jobs_.IsEmpty());
}

}  // namespace
}  // namespace dk6
