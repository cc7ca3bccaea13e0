#include "foundation/tables/declared_table.h"

namespace dk6 {

void TDeclaredTable::OpenTable(int server_type, const std::string& folder) {
  Setup(server_type, 1, 512, decl_.table_name, folder);
  for (const IndexDecl& index : decl_.indexes) AddIndex(index.name, index.expression);
  OpenAndRepair();
}

void TDeclaredTable::DefineFields() {
  ClearFieldDefinitions();
  for (const FieldDecl& field : decl_.fields) AddField(field.name, field.type, field.length, field.decimals);
}

}  // namespace dk6
