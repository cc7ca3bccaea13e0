// The error every table operation raises.
//
// The code says what went wrong in terms callers and the self-repair on open
// act on; the message is English text for the logs. Code 1 is reserved for
// the table class's own checks; the others are conditions of the engine.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace dk6::db {

enum DbCondition : int {
  kOwnCheck = 1,         // a check of the table class itself
  kEngineError = 100,    // any other engine failure
  kTableMissing = 101,   // no table file, or a file without the table in it
  kIndexMissing = 102,   // a declared index is not in the table
  kIndexDamaged = 103,   // an index no longer matches the rows
  kReadOnly = 104,       // the table file may not be written
  kRecordLocked = 105,   // another process holds the record's lock
  kBusy = 106,           // another connection is writing; try again
  kCorrupt = 107,        // the file is damaged beyond its indexes
  kNotOurFile = 108,     // a file that is not one of our tables
  kFilterSyntax = 109,   // malformed filter, or unknown function in it
  kUnknownField = 110,   // a name that is not a field of the table
  kTypeMismatch = 111,   // a value that cannot be converted to the field's type
  kOverflow = 112,       // a number too large for its field
  kRecordDeleted = 113,  // the record is no longer in the table
  kDuplicateKey = 114,   // a unique index refused the value
};

class EADSDatabaseError : public std::runtime_error {
 public:
  EADSDatabaseError(int code, std::string table, const std::string& message)
      : std::runtime_error(message), code_(code), table_(std::move(table)) {}

  int code() const { return code_; }
  const std::string& table() const { return table_; }

  // Conditions that go away by themselves: worth a retry after a wait.
  bool IsTransient() const { return code_ == kBusy || code_ == kRecordLocked; }

 private:
  int code_;
  std::string table_;
};

}  // namespace dk6::db
