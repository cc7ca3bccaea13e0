#include "foundation/global/job_xref.h"

#include "foundation/util/number_text.h"

namespace dk6 {
namespace {

// The text field a cross-reference name stands for; nullptr for the number
// fields and for unknown names.
template <class Job>
auto TextField(Job& job, std::string_view name) -> decltype(&job.SITEID) {
  if (name == "Author") return &job.AUTHORID;
  if (name == "Dept") return &job.DEPT;
  if (name == "Location") return &job.LOCATION;
  if (name == "SiteID") return &job.SITEID;
  if (name == "Subject") return &job.SUBJID;
  return nullptr;
}

}  // namespace

void GetXRefUse(const JobRec& job, std::string_view name, std::string& message, std::string& value) {
  if (const std::string* text = TextField(job, name)) {
    value = *text;
  } else if (name == "Work Type") {
    value = IntToText(job.WORKTYPE);
  } else if (name == "Partition") {
    value = IntToText(job.PARTITION);
  } else {
    value.clear();
    message = "GetXRefUse: Invalid XREFUse:" + std::string(name);
  }
}

void SetXRefDetermines(JobRec& job, std::string_view value, std::string_view name, std::string& message) {
  if (std::string* text = TextField(job, name)) {
    *text = CutJobText(value);
  } else if (name == "Work Type") {
    job.WORKTYPE = SafeStrToInt(value);
  } else if (name == "Partition") {
    const int32_t partition = SafeStrToInt(value);
    if (partition > 0) {
      job.PARTITION = partition;
    } else {
      message = "SetXRefDetermines: Invalid Job.Partition [" + std::string(value) + "]";
    }
  } else {
    message = "SetXRefDetermines: Invalid XRefDetermine:" + std::string(name);
  }
}

}  // namespace dk6
