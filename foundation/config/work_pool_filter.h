// Filter texts of the work pools, in the jobs table's filter language.
//
// Each work-pool item becomes one boolean expression over the jobs fields
// partno, dept, wt, author, priority, d_end_dt, d_end_tm, loc and org; the
// items of one pool and level are joined by OR (TSystem::WorkPoolLevelFilter).
// Values from the configuration are never pasted in unchecked: operators are
// taken from a fixed set and double quotes are dropped from texts.
#pragma once

#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

namespace dk6 {

// The priority comparison: "=", "<>", "<", "<=", ">" or ">=" (blanks around
// it ignored); anything else is "<=".
std::string_view PriorityOperator(std::string_view priority_comp);

// The time comparison: ">", ">=", "<" or "<="; anything else is "<=".
std::string_view TimeOperator(std::string_view time_comp);

// The term selecting jobs whose dictation end (d_end_dt, d_end_tm) relates
// to the cut-off as the operator says, "<" meaning dictated before it:
//  ((DTOS(d_end_dt) A  "yyyymmdd" ) OR ((DTOS(d_end_dt) = "yyyymmdd") AND (d_end_tm B "hh:mm:ss" )))
// with a leading blank, B the operator and A its strict form on the date.
std::string WorkPoolTimeTerm(std::string_view time_comp, TDateTime cutoff);

}  // namespace dk6
