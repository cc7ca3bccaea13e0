// The six table classes: what they create in an empty folder, their key
// orders, and a restructure of a table of an older layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/tables/table_classes.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

struct ClassCase {
  const char* name;
  std::unique_ptr<TDeclaredTable> (*make)();
  int fields;
  std::vector<std::string> indexes;
  const char* first_definitions;  // the start of FieldDefString
};

template <class T>
std::unique_ptr<TDeclaredTable> Make() {
  return std::make_unique<T>();
}

const std::vector<std::string> kJobsIndexes = {
    "PRIMARY",  "DKJOBS2",  "DKJOBS3",  "DKJOBS4",  "DKJOBS5",  "DKJOBS6",  "DKJOBS7",  "DKJOBS8",
    "DKJOBS9",  "DKJOBS10", "DKJOBS11", "DKJOBS12", "DKJOBS13", "DKJOBS14", "DKJOBS15", "DKJOBS16",
    "DKJOBS17", "DKJOBS18", "DKJOBS19", "DKJOBS20", "DKJOBS21", "DKJOBS22", "DKJOBS23", "DKJOBS24"};

const ClassCase kClasses[] = {
    {"DK6JOBS", Make<Jobs_Table>, 57, kJobsIndexes,
     "JOB,Numeric,10,0;PARTNO,Numeric,4,0;PRIORITY,Char,1,0;STATUS,Char,1,0;"},
    {"DK6CHAN", Make<Channels_Table>, 20, {"PRIMARY"}, "CHAN,Numeric,3,0;PORT,Numeric,4,0;STATUS,Numeric,4,0;"},
    {"DK6AUTHORS", Make<Authors_Table>, 43, {"PRIMARY", "DKAUTHORS2", "DKAUTHORS3"},
     "ID,Numeric,12,0;PARTNO,Numeric,4,0;TRANAUTH,Char,10,0;"},
    {"DK6SYSTEM", Make<System_Table>, 34, {}, "LASTJOB,Numeric,8,0;CHANNELS,Numeric,3,0;"},
    {"DK6MP", Make<Patients_Table>, 17, {"PRIMARY", "DKMP2", "DKMP3", "DKMP4", "DKMP5", "DKMP6", "DKMP7"},
     "PARTITION,Char,4,0;ORDERNO,Char,20,0;PATIENTID,Char,20,0;"},
    {"DK6USER", Make<Users_Table>, 18, {"PRIMARY"}, "ID,Char,12,0;NAME,Char,30,0;PASSWORD,Char,8,0;"},
};

std::vector<std::string> Upper(std::vector<std::string> names) {
  for (std::string& n : names)
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return names;
}

TEST(TableClasses, EachOpensInAnEmptyFolderWithItsDeclaredLayout) {
  TempFolder folder;
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    auto table = c.make();
    table->OpenTable(0, folder.path());
    EXPECT_EQ(table->TableName(), std::string(c.name) + ".ADT");
    EXPECT_EQ(table->FieldCount(), c.fields);
    EXPECT_EQ(Upper(table->IndexNames()), c.indexes);
    EXPECT_EQ(table->FieldDefString().rfind(c.first_definitions, 0), 0u) << table->FieldDefString();
    EXPECT_TRUE(table->VerifyStructure());
    EXPECT_TRUE(c.indexes.empty() || table->VerifyIndexes());
    EXPECT_TRUE(table->IsEmpty());
    table->CloseTable();

    // A second object opens the table that now exists, unchanged.
    auto again = c.make();
    again->OpenTable(0, folder.path());
    EXPECT_TRUE(again->VerifyStructure());
  }
}

TEST(TableClasses, FieldsKeepTheirTypesLengthsAndDecimals) {
  TempFolder folder;
  Jobs_Table jobs;
  jobs.OpenTable(0, folder.path());
  struct Expect {
    const char* field;
    db::FieldType type;
    int length;
    int decimals;
  };
  const Expect expected[] = {
      {"job", db::FieldType::kNumeric, 10, 0},     {"d_start_dt", db::FieldType::kDate, 8, 0},
      {"turntime", db::FieldType::kNumeric, 7, 2}, {"ttgoal", db::FieldType::kNumeric, 7, 2},
      {"m4", db::FieldType::kChar, 250, 0},        {"TotalLength", db::FieldType::kNumeric, 8, 0},
      {"siteid", db::FieldType::kChar, 6, 0},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.field);
    TField& f = jobs.FieldByName(e.field);
    EXPECT_EQ(f.DataType(), e.type);
    EXPECT_EQ(f.Size(), e.length);
    EXPECT_EQ(f.Decimals(), e.decimals);
  }
  EXPECT_EQ(jobs.Fields(56).FieldName(), "TOTALLENGTH");
}

TEST(TableClasses, JobsIndexFiveOrdersByArchiveDateThenJob) {
  TempFolder folder;
  Jobs_Table jobs;
  jobs.OpenTable(0, folder.path());
  struct Row {
    int job;
    const char* archived;
  };
  for (Row r : {Row{5, "03/01/2024"}, Row{3, ""}, Row{9, "01/15/2024"}, Row{1, "03/01/2024"}, Row{7, ""}}) {
    jobs.Append();
    jobs.FieldByName("job").SetAsInteger(r.job);
    jobs.FieldByName("archived").SetAsString(r.archived);
    jobs.Post();
  }
  jobs.SetIndexName("DKJobs5");
  std::vector<int> order;
  for (jobs.First(); !jobs.Eof(); jobs.Next()) order.push_back(jobs.FieldByName("JOB").AsInteger());
  EXPECT_EQ(order, (std::vector<int>{3, 7, 9, 1, 5}));

  jobs.SetIndexName("");
  order.clear();
  for (jobs.First(); !jobs.Eof(); jobs.Next()) order.push_back(jobs.FieldByName("JOB").AsInteger());
  EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST(TableClasses, SystemTableKeepsRecordOrder) {
  TempFolder folder;
  System_Table system;
  system.OpenTable(0, folder.path());
  for (int last : {30, 10, 20}) {
    system.Append();
    system.FieldByName("LastJob").SetAsInteger(last);
    system.Post();
  }
  system.First();
  EXPECT_EQ(system.FieldByName("LASTJOB").AsInteger(), 30);
  system.Next();
  EXPECT_EQ(system.FieldByName("LASTJOB").AsInteger(), 10);
}

// A table written by an older release: the declaration without its last
// field, and without the indexes that name it.
class OlderLayout : public TDeclaredTable {
 public:
  explicit OlderLayout(const TableDecl& decl) : TDeclaredTable(decl) {}

  void OpenOlder(const std::string& folder) {
    Setup(0, 1, 512, Declaration().table_name, folder);
    const std::string dropped = Upper({Declaration().fields.back().name})[0];
    for (const IndexDecl& index : Declaration().indexes) {
      const std::string fields = ";" + Upper({index.expression})[0] + ";";
      if (fields.find(";" + dropped + ";") == std::string::npos) AddIndex(index.name, index.expression);
    }
    OpenAndRepair();
  }

 protected:
  void DefineFields() override {
    ClearFieldDefinitions();
    for (const FieldDecl& f : Declaration().fields.first(Declaration().fields.size() - 1))
      AddField(f.name, f.type, f.length, f.decimals);
  }
};

TEST(TableClasses, EachRebuildsATableOfAnOlderLayoutWhenOpenedWithTheStructureCheck) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto table = c.make();
    {
      OlderLayout old(table->Declaration());
      old.OpenOlder(folder.path());
      EXPECT_EQ(old.FieldCount(), c.fields - 1);
      for (const char* text : {"first", "\xB1\xC2\xD3"}) {
        old.Append();
        old.Fields(0).SetAsString(old.Fields(0).DataType() == db::FieldType::kChar ? text : "7");
        old.Post();
      }
    }
    // The console on the server machine opens tables with the structure
    // check on: a table of an older layout is rebuilt as it opens.
    struct StructureCheck {
      StructureCheck() { gAutoStructureFix = true; }
      ~StructureCheck() { gAutoStructureFix = false; }
    } check;
    table->OpenTable(0, folder.path());
    EXPECT_TRUE(table->VerifyStructure());
    EXPECT_TRUE(c.indexes.empty() || table->VerifyIndexes());
    EXPECT_EQ(table->FieldCount(), c.fields);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_TRUE(table->Fields(c.fields - 1).IsEmpty());
  }
}

TEST(TableClasses, AnAuthorsTableOfAnOlderLayoutKeepsEveryValue) {
  TempFolder folder;
  {
    OlderLayout old(kAuthorsTableDecl);
    old.OpenOlder(folder.path());
    for (int id : {1001, 1002}) {
      old.Append();
      old.FieldByName("ID").SetAsInteger(id);
      old.FieldByName("Name").SetAsString(id == 1001 ? "Dr. Grey" : "Dr. Black");
      old.FieldByName("Password").SetAsString("\xB1\xC2\xD3");
      old.Post();
    }
  }
  Authors_Table authors;
  authors.OpenTable(0, folder.path());
  EXPECT_FALSE(authors.VerifyStructure());
  authors.Restructure();
  EXPECT_TRUE(authors.VerifyStructure());
  ASSERT_TRUE(authors.SeekExact("1002"));
  EXPECT_EQ(authors.FieldByName("name").AsString(), "Dr. Black");
  EXPECT_EQ(authors.FieldByName("password").AsString(), "\xB1\xC2\xD3");
  EXPECT_EQ(authors.FieldByName("Attending").AsString(), "");
}

}  // namespace
}  // namespace dk6
