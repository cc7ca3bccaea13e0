// A table whose fields and indexes come from a declaration in code.
#pragma once

#include <string>

#include "foundation/tables/table_base.h"
#include "foundation/tables/table_schemas.h"

namespace dk6 {

class TDeclaredTable : public TZqaAdsTable {
 public:
  explicit TDeclaredTable(const TableDecl& decl) : decl_(decl) {}

  // Sets the table up in `folder` (an ADT table, index pages of 512 bytes),
  // declares its indexes and opens it: the table is created when missing,
  // repaired when damaged, and left on its first record in "PRIMARY" order
  // (record order for a table without indexes).
  void OpenTable(int server_type, const std::string& folder);

  const TableDecl& Declaration() const { return decl_; }

 protected:
  void DefineFields() override;

 private:
  const TableDecl& decl_;
};

}  // namespace dk6
