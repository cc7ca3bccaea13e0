#include "platform/db/sqlite_schema.h"

#include "foundation/util/text.h"
#include "platform/db/database_error.h"

namespace dk6::db::sqlite {
namespace {

std::string DefaultOf(const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kChar:
    case FieldType::kMemo:
      return "''";
    case FieldType::kBinary:
      return "X''";
    case FieldType::kNumeric:
      return field.decimals > 0 ? "0.0" : "0";
    default:
      return "0";
  }
}

// The two numbers of "NAME(a,b)"; b is 0 when absent.
bool ParseSize(const std::string& type, int& a, int& b) {
  const auto open = type.find('(');
  const auto close = type.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string inside = type.substr(open + 1, close - open - 1);
  const auto comma = inside.find(',');
  try {
    a = std::stoi(inside.substr(0, comma));
    b = comma == std::string::npos ? 0 : std::stoi(inside.substr(comma + 1));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

std::string ColumnType(const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kChar:
      return "CHAR(" + std::to_string(field.length) + ")";
    case FieldType::kNumeric:
      return "NUMERIC(" + std::to_string(field.length) + "," + std::to_string(field.decimals) + ")";
    case FieldType::kDate:
      return "DATE";
    case FieldType::kLogical:
      return "LOGICAL";
    case FieldType::kMemo:
      return "CLOB";
    case FieldType::kBinary:
      return "BLOB";
    case FieldType::kAutoInc:
      return "AUTOINC";
  }
  return "BLOB";
}

std::optional<FieldInfo> FieldFromColumn(const std::string& name, const std::string& declared_type) {
  const std::string type = UpperText(declared_type);
  FieldInfo field;
  field.name = UpperText(name);
  int a = 0;
  int b = 0;
  if (type.rfind("CHAR(", 0) == 0 && ParseSize(type, a, b)) {
    field.type = FieldType::kChar;
    field.length = a;
  } else if (type.rfind("NUMERIC(", 0) == 0 && ParseSize(type, a, b)) {
    field.type = FieldType::kNumeric;
    field.length = a;
    field.decimals = b;
  } else if (type == "DATE") {
    field.type = FieldType::kDate;
    field.length = 8;
  } else if (type == "LOGICAL") {
    field.type = FieldType::kLogical;
    field.length = 1;
  } else if (type == "CLOB") {
    field.type = FieldType::kMemo;
    field.length = 10;
  } else if (type == "BLOB") {
    field.type = FieldType::kBinary;
    field.length = 10;
  } else if (type == "AUTOINC") {
    field.type = FieldType::kAutoInc;
    field.length = 4;
  } else {
    return std::nullopt;
  }
  return field;
}

std::string CreateTableSql(const std::string& schema, const std::string& table, const std::vector<FieldInfo>& fields) {
  // AUTOINCREMENT: the number of a deleted record is never given out again,
  // so a bookmark can never land on a stranger.
  std::string sql =
      "CREATE TABLE " + schema + QuoteName(table) + "(" + kRecNoColumn + " INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const FieldInfo& field : fields) {
    sql += ", " + QuoteName(field.name) + " " + ColumnType(field) + " NOT NULL DEFAULT " + DefaultOf(field);
  }
  return sql + ")";
}

std::string CreateLocksSql(const std::string& schema) {
  return "CREATE TABLE IF NOT EXISTS " + schema + kLocksTable +
         "(RECNO INTEGER PRIMARY KEY, PID INTEGER NOT NULL, PSTART INTEGER NOT NULL, AT INTEGER NOT NULL)";
}

std::string CreateIndexSql(const std::string& schema, const std::string& table, const IndexDefinition& index) {
  std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " + schema +
                    QuoteName(index.name) + " ON " + QuoteName(table) + "(";
  for (size_t i = 0; i < index.fields.size(); ++i) sql += (i ? "," : "") + QuoteName(index.fields[i]);
  return sql + ")";
}

std::optional<std::string> DataTable(Database& db, const std::string& base) {
  Query query = db.Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "AND name <> '_LOCKS' ORDER BY rowid");
  std::vector<std::string> tables;
  while (query.Step()) tables.push_back(query.Text(0));
  for (const std::string& table : tables) {
    if (UpperText(table) == UpperText(base)) return table;
  }
  if (tables.size() == 1) return tables.front();
  return std::nullopt;
}

std::vector<FieldInfo> ReadFields(Database& db, const std::string& table) {
  std::vector<FieldInfo> fields;
  Query query = db.Prepare("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
  query.BindText(1, table);
  while (query.Step()) {
    const std::string name = query.Text(0);
    if (name == kRecNoColumn) continue;
    auto field = FieldFromColumn(name, query.Text(1));
    if (!field) {
      throw EADSDatabaseError(kNotOurFile, db.display(),
                              "Column " + name + " of table " + db.display() + " has an unknown type");
    }
    fields.push_back(*field);
  }
  return fields;
}

std::vector<IndexDefinition> ReadIndexes(Database& db, const std::string& table) {
  std::vector<IndexDefinition> indexes;
  {
    Query query = db.Prepare(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL "
        "ORDER BY rowid");
    query.BindText(1, table);
    while (query.Step()) {
      IndexDefinition index;
      index.name = query.Text(0);
      index.unique = UpperText(query.Text(1)).rfind("CREATE UNIQUE", 0) == 0;
      indexes.push_back(std::move(index));
    }
  }
  for (IndexDefinition& index : indexes) {
    Query query = db.Prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    query.BindText(1, index.name);
    while (query.Step()) index.fields.push_back(UpperText(query.Text(0)));
  }
  return indexes;
}

}  // namespace dk6::db::sqlite
