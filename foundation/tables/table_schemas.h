// Declarations of the system's tables: ordered fields and named indexes.
#pragma once

#include <span>

namespace dk6 {

struct FieldDecl {
  const char* name;  // as the program spells it; stored upper-case
  char type;         // declaration letter: C Char, N Numeric, D Date
  int length;
  int decimals;
};

struct IndexDecl {
  const char* name;
  const char* expression;  // field names joined by ";"
};

struct TableDecl {
  const char* table_name;  // without extension
  std::span<const FieldDecl> fields;
  std::span<const IndexDecl> indexes;  // in declaration order; "PRIMARY" first
};

extern const TableDecl kJobsTableDecl;      // "DK6JOBS"
extern const TableDecl kChannelsTableDecl;  // "DK6CHAN"
extern const TableDecl kAuthorsTableDecl;   // "DK6AUTHORS"
extern const TableDecl kSystemTableDecl;    // "DK6SYSTEM", no index
extern const TableDecl kPatientsTableDecl;  // "DK6MP"
extern const TableDecl kUsersTableDecl;     // "DK6USER"

}  // namespace dk6
