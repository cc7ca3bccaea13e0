// The daily log: one file a day in LogDir, named "yymmdd.<type>", one line
// per event: "mm/dd/yyyy^hh:mm:ss^<program>^<text1>^<text2>^<text3>" + CR LF.
//
// Writing it is a side note to whatever the caller is doing, so a failure to
// write is reported through the result and never raised.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// The folder of the daily log: the home folder's "Logs" unless set.
std::string LogDir();
void SetLogDir(const std::string& folder);

// Appends one line to the day's file of the log type (1 or 2; any other type
// counts as 1); CRs in text3 become blanks. False when it could not be
// written.
bool WriteDailyLog(std::string_view text1, std::string_view text2, std::string_view text3, int log_type);

}  // namespace dk6
