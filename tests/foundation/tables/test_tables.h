// Table classes declared by the tests, built on the base class the way the
// system's table classes are.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tables/table_base.h"

namespace dk6::testing {

struct FieldDecl {
  std::string name;
  char letter;
  int length;
  int decimals = 0;
};

struct IndexDecl {
  std::string name;
  std::string expression;
  int options = 0;
};

class TestTable : public TZqaAdsTable {
 public:
  TestTable(std::string name, std::vector<FieldDecl> fields, std::vector<IndexDecl> indexes)
      : name_(std::move(name)), fields_(std::move(fields)), indexes_(std::move(indexes)) {}
  ~TestTable() override { CloseTable(); }

  std::string ClassName() const override { return "TestTable"; }

  // Set up, declare the indexes and open, as every table class does.
  void OpenTable(const std::string& folder) {
    Setup(0, 1, 512, name_, folder);
    for (const IndexDecl& index : indexes_) AddIndex(index.name, index.expression, "", index.options);
    OpenAndRepair();
  }

  std::vector<FieldDecl>& declared_fields() { return fields_; }
  std::vector<IndexDecl>& declared_indexes() { return indexes_; }
  int after_open_calls = 0;
  int after_reopen_calls = 0;

 protected:
  void DefineFields() override {
    ClearFieldDefinitions();
    for (const FieldDecl& field : fields_) AddField(field.name, field.letter, field.length, field.decimals);
  }
  void AfterOpenTable() override { ++after_open_calls; }
  void AfterReopen() override { ++after_reopen_calls; }

 private:
  std::string name_;
  std::vector<FieldDecl> fields_;
  std::vector<IndexDecl> indexes_;
};

// A jobs table in small: a numeric key, a queue order over a Char, a Date
// and a time text, dates, a decimal number and a memo-like Char.
inline std::unique_ptr<TestTable> MakeJobs() {
  return std::make_unique<TestTable>("DK6JOBS",
                                     std::vector<FieldDecl>{{"job", 'N', 10},
                                                            {"priority", 'C', 1},
                                                            {"status", 'C', 1},
                                                            {"author", 'C', 10},
                                                            {"due_dt", 'D', 8},
                                                            {"due_tm", 'C', 10},
                                                            {"archived", 'D', 8},
                                                            {"routedID", 'C', 6},
                                                            {"turntime", 'N', 7, 2},
                                                            {"m1", 'C', 250}},
                                     std::vector<IndexDecl>{{"PRIMARY", "job"},
                                                            {"DKJobs2", "Priority;due_dt;due_tm;JOB"},
                                                            {"DKJobs5", "archived;JOB"},
                                                            {"DKJobs7", "Status"}});
}

// A table without indexes, read in record order.
inline std::unique_ptr<TestTable> MakeSystem() {
  return std::make_unique<TestTable>(
      "DK6SYSTEM", std::vector<FieldDecl>{{"LastJob", 'N', 8}, {"Status", 'C', 36}, {"Start_Dt", 'D', 8}},
      std::vector<IndexDecl>{});
}

// Appends one job row and posts it.
inline void AddJob(TZqaAdsTable& jobs, int job, const std::string& priority = "2", const std::string& status = "W",
                   const std::string& due_dt = "", const std::string& due_tm = "") {
  jobs.Append();
  jobs.FieldByName("job").SetAsInteger(job);
  jobs.FieldByName("priority").SetAsString(priority);
  jobs.FieldByName("status").SetAsString(status);
  jobs.FieldByName("due_dt").SetAsString(due_dt);
  jobs.FieldByName("due_tm").SetAsString(due_tm);
  jobs.Post();
}

// The job numbers in the cursor's order from the first record on.
inline std::vector<int> JobsInOrder(TZqaAdsTable& jobs) {
  std::vector<int> order;
  for (jobs.First(); !jobs.Eof(); jobs.Next()) order.push_back(jobs.FieldByName("job").AsInteger());
  return order;
}

}  // namespace dk6::testing
