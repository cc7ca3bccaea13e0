// Verifying the table against its declaration, and rebuilding indexes and
// layout.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "foundation/util/daily_log.h"
#include "tests/foundation/tables/peer_process.h"
#include "tests/foundation/tables/test_tables.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::FieldDecl;
using testing::IndexDecl;
using testing::TempFolder;
using testing::TestTable;

const std::vector<FieldDecl> kAuthorFields = {
    {"ID", 'N', 12}, {"PartNo", 'N', 4}, {"Name", 'C', 30}, {"Hired", 'D', 8}, {"Rate", 'N', 7, 2}};
const std::vector<IndexDecl> kAuthorIndexes = {{"PRIMARY", "ID"}, {"DKAuthors2", "Name"}, {"DKAuthors3", "PartNo"}};

std::unique_ptr<TestTable> MakeAuthors(std::vector<FieldDecl> fields = kAuthorFields,
                                       std::vector<IndexDecl> indexes = kAuthorIndexes) {
  return std::make_unique<TestTable>("DK6AUTHORS", std::move(fields), std::move(indexes));
}

void AddAuthor(TZqaAdsTable& authors, int id, const std::string& name) {
  authors.AppendRec();
  authors.FieldByName("ID").SetAsInteger(id);
  authors.FieldByName("Name").SetAsString(name);
  authors.PostRec();
}

class TableStructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogDir(folder_ / "Logs");  // restructures write a daily-log line
    auto authors = MakeAuthors();
    authors->OpenTable(folder_.path());
    AddAuthor(*authors, 20, "Zed");
    AddAuthor(*authors, 10, "Abel");
  }

  void TearDown() override { SetLogDir(""); }

  std::string TableFile() const { return folder_ / "DK6AUTHORS.sqlite"; }

  TempFolder folder_;
};

TEST_F(TableStructureTest, VerifyStructureComparesEveryDeclaredField) {
  struct Case {
    const char* what;
    std::function<void(std::vector<FieldDecl>&)> change;
    bool equal;
  };
  const Case cases[] = {
      {"as declared", [](std::vector<FieldDecl>&) {}, true},
      {"name spelled in another case", [](std::vector<FieldDecl>& f) { f[2].name = "NAME"; }, true},
      {"longer Char", [](std::vector<FieldDecl>& f) { f[2].length = 31; }, false},
      {"other decimals", [](std::vector<FieldDecl>& f) { f[4].decimals = 1; }, false},
      {"Numeric of another length", [](std::vector<FieldDecl>& f) { f[1].length = 5; }, false},
      {"Char where a Date is", [](std::vector<FieldDecl>& f) { f[3].letter = 'C'; }, false},
      {"AutoInc where a Numeric is", [](std::vector<FieldDecl>& f) { f[0].letter = 'A'; }, false},
      {"field missing", [](std::vector<FieldDecl>& f) { f.pop_back(); }, false},
      {"field added",
       [](std::vector<FieldDecl>& f) {
         f.push_back({"Attending", 'C', 1});
       },
       false},
      {"fields swapped", [](std::vector<FieldDecl>& f) { std::swap(f[0], f[1]); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FieldDecl> fields = kAuthorFields;
    c.change(fields);
    auto authors = MakeAuthors(fields);
    EXPECT_FALSE(authors->VerifyStructure());  // closed
    authors->OpenTable(folder_.path());
    EXPECT_EQ(authors->VerifyStructure(), c.equal);
  }
}

TEST_F(TableStructureTest, DeclarationsTheEngineCannotHoldRaise) {
  struct Case {
    FieldDecl field;
    std::string message;
  };
  const Case cases[] = {
      {{"PartNo", 'N', 1}, "Field PARTNO must have length of 2 or greater"},
      {{"PartNo", 'N', 2, 1}, "Field PARTNO must have length of 3 or greater"},
      {{"Hired", 'D', 6}, "Field HIRED must have length of 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<FieldDecl> fields = kAuthorFields;
    for (FieldDecl& field : fields) {
      if (field.name == c.field.name) field = c.field;
    }
    auto authors = MakeAuthors(fields);
    authors->OpenTable(folder_.path());
    try {
      authors->VerifyStructure();
      ADD_FAILURE() << "no error";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.code(), 1);
    }
  }
}

TEST_F(TableStructureTest, VerifyIndexesComparesNamesExpressionsAndOptions) {
  struct Case {
    const char* what;
    std::vector<IndexDecl> indexes;
    bool equal;
  };
  // Every declared name exists in the table, so opening rebuilds nothing.
  const std::vector<Case> cases = {
      {"as declared", kAuthorIndexes, true},
      {"names in another case", {{"primary", "id"}, {"dkauthors2", " name "}, {"DKAUTHORS3", "partno"}}, true},
      {"other expression", {{"PRIMARY", "ID"}, {"DKAuthors2", "Name;ID"}, {"DKAuthors3", "PartNo"}}, false},
      {"unique", {{"PRIMARY", "ID", ixUnique}, {"DKAuthors2", "Name"}, {"DKAuthors3", "PartNo"}}, false},
      {"one fewer", {{"PRIMARY", "ID"}, {"DKAuthors2", "Name"}}, false},
      {"none wanted", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto authors = MakeAuthors(kAuthorFields, c.indexes);
    authors->OpenTable(folder_.path());
    EXPECT_EQ(authors->VerifyIndexes(), c.equal);
  }
}

TEST_F(TableStructureTest, DeclarationWithoutPrimaryIndexIsRefused) {
  auto authors = MakeAuthors(kAuthorFields, {{"ByID", "ID"}, {"DKAuthors2", "Name"}, {"DKAuthors3", "PartNo"}});
  try {
    authors->OpenTable(folder_.path());
    ADD_FAILURE() << "opened without a PRIMARY index";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()),
              "SetIndexName: Table " + folder_ / "DK6AUTHORS.ADT" + " does not have an index named: PRIMARY");
  }
  ASSERT_TRUE(authors->Active());
  try {
    authors->VerifyIndexes();
    ADD_FAILURE() << "no error";
  } catch (const EADSDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Table does not have an index named \"PRIMARY\"");
  }
}

TEST_F(TableStructureTest, RestructureRebuildsTheDeclaredLayoutKeepingRecordsAndNumbers) {
  std::vector<FieldDecl> fields = kAuthorFields;
  fields[2].length = 3;              // Name shortened
  fields.erase(fields.begin() + 3);  // Hired dropped
  fields.push_back({"Attending", 'C', 1});
  auto authors = MakeAuthors(fields);
  authors->OpenTable(folder_.path());
  EXPECT_FALSE(authors->VerifyStructure());
  authors->SetIndexName("DKAuthors2");
  authors->Restructure();
  EXPECT_TRUE(authors->Active());
  EXPECT_TRUE(authors->VerifyStructure());
  EXPECT_TRUE(authors->VerifyIndexes());
  authors->SetIndexName("PRIMARY");
  EXPECT_EQ(authors->FieldByName("ID").AsInteger(), 10);
  EXPECT_EQ(authors->FieldByName("Name").AsString(), "Abe");
  EXPECT_EQ(authors->GetBookmark(), 2);
  EXPECT_EQ(authors->FindField("Hired"), nullptr);
  authors->Next();
  EXPECT_EQ(authors->FieldByName("Name").AsString(), "Zed");
  EXPECT_EQ(authors->GetBookmark(), 1);
  AddAuthor(*authors, 30, "New");
  EXPECT_EQ(authors->GetBookmark(), 3);

  auto undeclared = std::make_unique<TestTable>("DK6AUTHORS", std::vector<FieldDecl>{}, kAuthorIndexes);
  undeclared->OpenTable(folder_.path());
  undeclared->Restructure();  // nothing declared: nothing to do
  EXPECT_EQ(undeclared->FieldCount(), 5);
}

TEST_F(TableStructureTest, LeftoverSavedFilesStopARestructureBeforeItTouchesAnything) {
  folder_.Write("DK6AUTHORS_saved.adt", "left over");
  std::vector<FieldDecl> fields = kAuthorFields;
  fields.push_back({"Attending", 'C', 1});
  auto authors = MakeAuthors(fields);
  authors->OpenTable(folder_.path());
  const std::string before = testing::ReadText(TableFile());
  try {
    authors->Restructure();
    ADD_FAILURE() << "no error";
  } catch (const EADSDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Restructure: Table has left over DK6AUTHORS_SAVED.* files from previous restructure.");
  }
  EXPECT_TRUE(authors->Active());
  EXPECT_EQ(authors->FieldCount(), 5);
  EXPECT_EQ(testing::ReadText(TableFile()), before);
}

class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(TableStructureTest, RebuildsThatCannotHaveTheTableToThemselvesRaiseAndReopen) {
  std::vector<FieldDecl> fields = kAuthorFields;
  fields.push_back({"Attending", 'C', 1});
  auto authors = MakeAuthors(fields);
  authors->SetBusyTimeout(5);
  authors->OpenTable(folder_.path());
  WriteLock other_writer(TableFile());
  const std::string table = folder_ / "DK6AUTHORS.ADT";
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  const Case cases[] = {
      {[&] { authors->Reindex(); }, "Reindex: Could not open DK6AUTHORS.ADT exclusive"},
      {[&] { authors->Restructure(); }, "Unable to open table " + table + " for restructuring"},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << "no error";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_TRUE(authors->Active());
    EXPECT_EQ(authors->FieldCount(), 5);
    EXPECT_EQ(authors->IndexNames().size(), 3u);  // nothing was dropped before the refusal
  }
}

TEST_F(TableStructureTest, RecordsAnotherProcessAppendsDuringARestructureAreKept) {
  TempFolder folder;
  const std::string path = folder.path();
  testing::PeerProcess writer([path](testing::PeerChannel& channel) {
    channel.Receive();
    auto authors = MakeAuthors();
    authors->SetBusyTimeout(20000);
    authors->OpenTable(path);
    channel.Send("started");
    for (int id = 100; id < 120; ++id) AddAuthor(*authors, id, "Writer");
    channel.Send("done");
    channel.Receive();
  });
  std::vector<FieldDecl> fields = kAuthorFields;
  fields.push_back({"Attending", 'C', 1});
  {
    auto authors = MakeAuthors();
    authors->OpenTable(path);
    AddAuthor(*authors, 1, "First");
  }
  auto authors = MakeAuthors(fields);
  authors->SetBusyTimeout(20000);
  authors->OpenTable(path);
  writer.Send("go");
  ASSERT_EQ(writer.Receive(), "started");
  authors->Restructure();
  ASSERT_EQ(writer.Receive(), "done");
  writer.Send("end");
  EXPECT_EQ(writer.Wait(), 0);
  authors->Refresh();
  EXPECT_EQ(authors->RecordCount(), 21);
  EXPECT_TRUE(authors->VerifyStructure());
}

TEST_F(TableStructureTest, DroppedIndexesComeBackWithTheNextOpen) {
  auto authors = MakeAuthors();
  authors->OpenTable(folder_.path());
  authors->DeleteIndexFiles();  // only when closed
  EXPECT_EQ(authors->IndexNames().size(), 3u);
  authors->CloseTable();
  authors->DeleteIndexFiles();
  EXPECT_EQ(authors->IndexName(), "");
  authors->OpenAndRepair();
  EXPECT_EQ(authors->IndexNames().size(), 3u);
  EXPECT_EQ(authors->FieldByName("ID").AsInteger(), 10);
  authors->Reindex();
  EXPECT_TRUE(authors->Active());
  EXPECT_TRUE(authors->VerifyIndexes());
}

TEST_F(TableStructureTest, TableWithoutDeclaredFieldsCannotBeCreated) {
  TempFolder empty;
  TestTable nothing("DK6NONE", {}, {{"PRIMARY", "ID"}});
  try {
    nothing.OpenTable(empty.path());
    ADD_FAILURE() << "no error";
  } catch (const EADSDatabaseError& e) {
    EXPECT_STREQ(e.what(), "CreateDB: No fields defined");
  }
  EXPECT_TRUE(testing::AllNames(empty.path()).empty());
}

}  // namespace
}  // namespace dk6
