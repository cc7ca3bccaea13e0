// The six table classes of the server and the console, one per table.
//
// Callers create an object, call OpenTable with the server type and the
// database folder, and may then choose another index with SetIndexName.
// Several objects may be open on one table, each with its own cursor.
#pragma once

#include <string>

#include "foundation/tables/declared_table.h"

namespace dk6 {

// One row per job.
class Jobs_Table : public TDeclaredTable {
 public:
  Jobs_Table() : TDeclaredTable(kJobsTableDecl) {}
  std::string ClassName() const override { return "Jobs_Table"; }
};

// One row per channel, filled from the server's channel status.
class Channels_Table : public TDeclaredTable {
 public:
  Channels_Table() : TDeclaredTable(kChannelsTableDecl) {}
  std::string ClassName() const override { return "Channels_Table"; }
};

// One row per author (ID and partition).
class Authors_Table : public TDeclaredTable {
 public:
  Authors_Table() : TDeclaredTable(kAuthorsTableDecl) {}
  std::string ClassName() const override { return "Authors_Table"; }
};

// The single row of server status and counters.
class System_Table : public TDeclaredTable {
 public:
  System_Table() : TDeclaredTable(kSystemTableDecl) {}
  std::string ClassName() const override { return "System_Table"; }
};

// The patient and order index: one row per order of a partition.
class Patients_Table : public TDeclaredTable {
 public:
  Patients_Table() : TDeclaredTable(kPatientsTableDecl) {}
  std::string ClassName() const override { return "Patients_Table"; }
};

// The console users and their rights.
class Users_Table : public TDeclaredTable {
 public:
  Users_Table() : TDeclaredTable(kUsersTableDecl) {}
  std::string ClassName() const override { return "Users_Table"; }
};

}  // namespace dk6
