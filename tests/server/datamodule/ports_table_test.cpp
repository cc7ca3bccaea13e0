// The copy of each channel's status into the channels table.
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/text.h"
#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::DataModuleTest;

class PortsTableTest : public DataModuleTest {
 protected:
  PortsTableTest() {
    OpenChannelsTable();
    reader_ = Reader<Channels_Table>();
    dm().MaxChannel = 9;
  }

  // Changes a channel's status as a channel thread does.
  template <class Change>
  void Report(int channel, Change change) {
    std::lock_guard lock(dm().StatusLock);
    change(dm().ChannelStatusTable[static_cast<size_t>(channel)]);
  }

  bool HasRow(int channel) { return reader_->SeekExact(std::to_string(channel)); }
  TField& Field(int channel, const std::string& name) {
    EXPECT_TRUE(HasRow(channel)) << channel;
    return reader_->FieldByName(name);
  }
  void Mark(int channel) {
    ASSERT_TRUE(HasRow(channel));
    reader_->Edit();
    reader_->FieldByName("Text").SetAsString("mark");
    reader_->Post();
  }
  int32_t Errors() {
    std::lock_guard lock(dm().ErrorTextLock);
    return dm().ErrorCount;
  }

  std::unique_ptr<Channels_Table> reader_;
};

TEST_F(PortsTableTest, ARowTakesEveryFieldOfTheChannelStatus) {
  Report(3, [](ChannelStatusRec& s) {
    s.Text = "Dictating";
    s.Author = "Dr Example";
    s.AuthorID = "4711";
    s.SubjectID = "SUBJ99";
    s.SiteID = "SITE1";
    s.JobID = 1234;
    s.Status = 7;
    s.BeginTM = "14:07:09";
    s.PartNo = 2;
    s.ChangeCount = 1;
    s.Answered = 12;
    s.Port = 5;
    s.Caller = "sip:100@pbx";
    s.Callee = "sip:200@server";
    s.DestAddr = "10.0.0.2";
    s.ViaAddr = "10.0.0.3";
    s.FromIP = "10.0.0.4";
  });
  dm().UpdatePortsTable(3);
  EXPECT_EQ(Field(3, "Text").AsString(), "Dictating");
  EXPECT_EQ(Field(3, "Author").AsString(), "Dr Example");
  EXPECT_EQ(Field(3, "AuthorID").AsInteger(), 4711);
  EXPECT_EQ(Field(3, "SubjectID").AsString(), "SUBJ99");
  EXPECT_EQ(Field(3, "SiteID").AsString(), "SITE1");
  EXPECT_EQ(Field(3, "JobID").AsString(), "1234");
  EXPECT_EQ(Field(3, "status").AsInteger(), 7);
  EXPECT_EQ(Field(3, "BeginTM").AsString(), "14:07:09");
  EXPECT_EQ(Field(3, "PartNo").AsInteger(), 2);
  EXPECT_EQ(Field(3, "Answered").AsInteger(), 12);
  EXPECT_EQ(Field(3, "Port").AsInteger(), 5);
  EXPECT_EQ(Field(3, "Caller").AsString(), "sip:100@pbx");
  EXPECT_EQ(Field(3, "Callee").AsString(), "sip:200@server");
  EXPECT_EQ(Field(3, "DestAddr").AsString(), "10.0.0.2");
  EXPECT_EQ(Field(3, "ViaAddr").AsString(), "10.0.0.3");
  EXPECT_EQ(Field(3, "FromIP").AsString(), "10.0.0.4");
  EXPECT_EQ(reader_->RecordCount(), 1);

  // Back to idle: the same row, no job, the ID standing in for the name.
  Report(3, [](ChannelStatusRec& s) {
    s.Text = "Idle";
    s.Author.clear();
    s.JobID = 0;
    s.ChangeCount = 2;
  });
  dm().UpdatePortsTable(3);
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Field(3, "Text").AsString(), "Idle");
  EXPECT_EQ(Field(3, "JobID").AsString(), "");
  EXPECT_EQ(Field(3, "Author").AsString(), "4711");
  EXPECT_EQ(Errors(), 0);
}

TEST_F(PortsTableTest, ARowIsWrittenOncePerStatusChange) {
  Report(0, [](ChannelStatusRec& s) {
    s.Text = "Idle";
    s.ChangeCount = 1;
  });
  dm().UpdatePortsTable(0);
  Mark(0);

  dm().UpdatePortsTable(0);  // nothing changed
  EXPECT_EQ(Field(0, "Text").AsString(), "mark");

  Report(0, [](ChannelStatusRec& s) { s.Answered = 1; });  // not a status change
  dm().UpdatePortsTable(0);
  EXPECT_EQ(Field(0, "Text").AsString(), "mark");
  EXPECT_EQ(Field(0, "Answered").AsInteger(), 0);

  // A call and back to idle between two passes: one write, latest values.
  Report(0, [](ChannelStatusRec& s) {
    s.Text = "In call";
    s.ChangeCount = 2;
  });
  Report(0, [](ChannelStatusRec& s) {
    s.Text = "Idle again";
    s.ChangeCount = 3;
  });
  dm().UpdatePortsTable(0);
  EXPECT_EQ(Field(0, "Text").AsString(), "Idle again");
  EXPECT_EQ(Field(0, "Answered").AsInteger(), 1);
  EXPECT_EQ(dm().LastPortChange[0], 3);
}

TEST_F(PortsTableTest, ChannelsOutsideTheRunningRangeAreIgnored) {
  for (int channel : {-1, 10, 100, 1000}) {
    SCOPED_TRACE(channel);
    if (channel >= 0 && channel < kChannelSlots) Report(channel, [](ChannelStatusRec& s) { s.ChangeCount = 1; });
    dm().UpdatePortsTable(channel);
  }
  EXPECT_EQ(reader_->RecordCount(), 0);
  EXPECT_EQ(dm().LastPortChange[10], -1);
}

TEST_F(PortsTableTest, AuthorIDsThatAreNoSixDigitNumberAreStoredAsZero) {
  struct Case {
    std::string id;
    int32_t stored;
  };
  const Case cases[] = {
      {"999999", 999999}, {"007", 7},   {"1234567", 0}, {"123456789", 0},
      {"12A", 0},         {"-5", 0},    {"", 0},        {" 42 ", 42},
  };
  int change = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.id + "]");
    Report(1, [&](ChannelStatusRec& s) {
      s.AuthorID = c.id;
      s.Author.clear();
      s.Text = "Caller [" + c.id + "]";
      s.ChangeCount = ++change;
    });
    dm().UpdatePortsTable(1);
    EXPECT_EQ(Field(1, "AuthorID").AsInteger(), c.stored);
    // The rest of the row is written all the same.
    EXPECT_EQ(Field(1, "Text").AsString(), "Caller [" + c.id + "]");
    EXPECT_EQ(Field(1, "Author").AsString(), TrimRightText(c.id));
  }
  EXPECT_EQ(Errors(), 0);
}

TEST_F(PortsTableTest, AFailedWriteIsRecordedAndLeavesNothingBehind) {
  Report(2, [](ChannelStatusRec& s) {
    s.Text = "Bad port";
    s.Port = 100000;  // wider than the field
    s.ChangeCount = 1;
  });
  dm().UpdatePortsTable(2);
  EXPECT_EQ(Errors(), 1);
  {
    std::lock_guard lock(dm().ErrorTextLock);
    EXPECT_EQ(dm().LastErrorText.rfind("UpdatePortsTable-Channel:2:", 0), 0u) << dm().LastErrorText;
  }
  EXPECT_FALSE(HasRow(2));
  dm().UpdatePortsTable(2);  // not retried until the next change
  EXPECT_EQ(Errors(), 1);

  // Another channel's write does not post what was left of the failed one.
  Report(5, [](ChannelStatusRec& s) {
    s.Text = "Idle";
    s.ChangeCount = 1;
  });
  dm().UpdatePortsTable(5);
  EXPECT_EQ(Field(5, "Text").AsString(), "Idle");
  EXPECT_FALSE(HasRow(2));

  Report(2, [](ChannelStatusRec& s) {
    s.Text = "Idle";
    s.Port = 2;
    s.ChangeCount = 2;
  });
  dm().UpdatePortsTable(2);
  EXPECT_EQ(Field(2, "Text").AsString(), "Idle");
  EXPECT_EQ(Errors(), 1);
}

}  // namespace
}  // namespace dk6
