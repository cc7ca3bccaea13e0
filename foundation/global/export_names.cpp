#include "foundation/global/export_names.h"

#include <initializer_list>
#include <string_view>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"
#include "platform/os/safe_name.h"

namespace dk6 {
namespace {

// The characters at the 1-based positions that the text has.
std::string Pick(std::string_view text, std::initializer_list<size_t> positions) {
  std::string picked;
  for (const size_t position : positions)
    if (position >= 1 && position <= text.size()) picked += text[position - 1];
  return picked;
}

std::string DateDigits(const JobRec& job) { return os::SafeNamePart(Pick(job.STARTDT, {1, 2, 4, 5, 9, 10})); }
std::string TimeDigits(const JobRec& job) { return os::SafeNamePart(Pick(job.STARTTM, {1, 2, 4, 5, 7, 8})); }

}  // namespace

std::string JobExportName(const JobRec& job) {
  const bool has_transcription_author = !TrimView(job.TRANSAUTHOR).empty();
  const std::string site = os::SafeNamePart(job.SITEID);
  const std::string location = job.LOCATION.empty() ? "000" : os::SafeNamePart(job.LOCATION);
  const std::string author = os::SafeNamePart(has_transcription_author ? job.TRANSAUTHOR : job.AUTHORID);
  return IntToText(job.JOBID) + "-" + (has_transcription_author ? site : ZeroPad(site, 3)) + "-" + location + "-" +
         author + "-" + DateDigits(job) + "-" + TimeDigits(job);
}

std::string JobExportNameCH(const JobRec& job) {
  return "CH" + os::SafeNamePart(job.AUTHORID) + "-" + IntToText(job.WORKTYPE) + "-" + os::SafeNamePart(job.LOCATION) +
         "-" + os::SafeNamePart(job.PATIENTID) + "-" + os::SafeNamePart(job.DEPT) + "-" + IntToText(job.JOBID) + "-" +
         IntToText(job.LENGTH) + "-" + DateDigits(job) + "-" + TimeDigits(job) + "-" + os::SafeNamePart(job.PRIORITY);
}

}  // namespace dk6
