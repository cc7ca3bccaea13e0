// A table row as XML: the element's opening tag and CR LF, one element per
// field in field order named after the field's stored (upper-case) name and
// holding its text (dates "MM/DD/YYYY", numbers in decimal, empty values
// too), then the closing tag and CR LF. The change journal mirrors job rows
// this way; master-data and rebuild imports read rows back.
#pragma once

#include <string>
#include <string_view>

#include "foundation/tables/table_base.h"

namespace dk6 {

// The current record of the table.
std::string TableRecordToXML(TZqaAdsTable& table, std::string_view element);

// Sets every field of the record being edited or inserted from the element
// of the same name (upper case); a missing or empty element empties the
// field. Returns the number of fields. A value the field cannot take raises
// EADSDatabaseError.
int XMLToTableRecord(TZqaAdsTable& table, std::string_view xml);

}  // namespace dk6
