// Job fields named by the cross-reference rules of the configuration:
// "Author" (author ID), "Dept", "Location", "SiteID", "Subject" (subject ID),
// "Work Type" and "Partition" (numbers, in decimal). Names are matched
// exactly as written.
#pragma once

#include <string>
#include <string_view>

#include "foundation/audio/job_record.h"

namespace dk6 {

// The named field's value as text. Any other name empties the value and sets
// the message "GetXRefUse: Invalid XREFUse:" + name.
void GetXRefUse(const JobRec& job, std::string_view name, std::string& message, std::string& value);

// Stores the value into the named field: texts cut to 255 characters, "Work
// Type" as SafeStrToInt of the value, "Partition" only when the value is a
// number above 0 (else "SetXRefDetermines: Invalid Job.Partition [" + value +
// "]"). Any other name: "SetXRefDetermines: Invalid XRefDetermine:" + name.
// The message is set only on error.
void SetXRefDetermines(JobRec& job, std::string_view value, std::string_view name, std::string& message);

}  // namespace dk6
