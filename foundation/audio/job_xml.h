// The DKXML text: a job record as it travels inside job WAV files.
//
// "<DKXML>" is followed directly by one element per tagged field, each ended
// by CR LF, then "</DKXML>" with nothing after it. Every element is written,
// empty ones too, so readers always find the same fifty tags in the same
// order.
#pragma once

#include <string>
#include <string_view>

#include "foundation/audio/job_record.h"

namespace dk6 {

// Fills the record's tagged fields from the text (first occurrence of each
// tag anywhere in it), with the usual defaults for missing or empty ones:
// AUTHORID "0", STATUS "U", PRIORITY "2", STARTTM "00:00:00", STARTDT
// "01/01/1900", ENDTM and ENDDT the start's. Clears ExtraText and RoutedID,
// leaves ReceivedTime, ReceivedDate and ReceivedDateTime alone. False with
// "XML Error: Missing DKXML" when the DKXML element is missing or empty.
bool ParseJobXML(std::string_view text, JobRec& record, std::string& message);

// The DKXML text of the record; texts escaped and cut to their capacity.
void BuildJobXMLString(const JobRec& record, std::string& text);
std::string BuildJobXMLString(const JobRec& record);

}  // namespace dk6
