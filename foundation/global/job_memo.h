// The job history kept in the jobs table's four Char(250) fields m1..m4:
// lines of "mm/dd/yy hh:mm:ss" + a blank + the text, at most 80 characters,
// each ended by CR LF; m1 holds the oldest lines.
#pragma once

#include <string_view>

#include "foundation/tables/table_base.h"
#include "foundation/util/date_time.h"

namespace dk6 {

// Adds one line to the record being edited or inserted: to the first block
// with room (at most 249 characters with the line) whose next block is still
// empty; when even m4 has no room, the blocks move up by one, the oldest is
// dropped and m4 holds the line alone. The caller posts the record. Every
// error is swallowed.
void AppendJobMemo(TZqaAdsTable& jobs, std::string_view text, TDateTime when);

}  // namespace dk6
