// Base names of a job's exported files. Every part taken from the job record
// passes through SafeNamePart: imported headers fill those fields, and no
// value may lead the name into another folder.
#pragma once

#include <string>

#include "foundation/audio/job_record.h"

namespace dk6 {

// job - site - location - author - MMDDYY - hhmmss: the site ID is padded
// with "0" to three characters when the job has no transcription author, an
// empty location is "000", and the author is the transcription author or
// else the dictating author. Date and time digits are picked from the stored
// "MM/DD/YYYY" and "hh:mm:ss"; a shorter or odd text gives what it has.
std::string JobExportName(const JobRec& job);

// "CH" + author - work type - location - patient ID - department - job -
// length - MMDDYY - hhmmss - priority; empty fields stay empty.
std::string JobExportNameCH(const JobRec& job);

}  // namespace dk6
