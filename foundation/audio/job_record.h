// JobRec: everything the system knows about one dictation, passed by value
// between the channels, the intake, the imports, the exports and the tables.
// Its tagged fields travel inside every job WAV file as the DKXML text
// (job_xml.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

// Capacity of the record's text fields (all but ASSOC): the DKXML reader and
// writer cut longer values to it, as the stored records always have been.
inline constexpr size_t kJobTextMax = 255;

inline std::string CutJobText(std::string_view text) { return std::string(text.substr(0, kJobTextMax)); }

struct JobRec {
  std::string SITEID;
  std::string AUTHORID;
  std::string STATUS;
  std::string SUBJID;
  int32_t JOBID = 0;
  std::string STARTTM;   // "hh:mm:ss"
  std::string STARTDT;   // "mm/dd/yyyy"
  std::string ENDTM;
  std::string ENDDT;
  int32_t PORT = 0;
  int32_t PARTITION = 0;
  int32_t WORKTYPE = 0;
  int32_t LENGTH = 0;    // seconds of audio
  std::string SUBJFIELD;
  std::string PRIORITY;  // "0" highest, "1" stat, "2" normal
  std::string PORT_DESC;
  std::string TRANSAUTHOR;
  std::string TRANSFORM;
  int32_t PREVJOBID = 0;
  std::string ASSOC;     // associated jobs; the only text without a capacity
  std::string PATIENTID;
  std::string ORDERNO;
  double ReceivedDateTime = 0;
  std::string ReceivedTime;
  std::string ReceivedDate;
  std::string DEPT;
  std::string ExtraText;
  std::string RoutedID;
  std::string LOCATION;
  std::string ATTENDING;
  int32_t CHAN = 0;
  std::string CALLEE;
  std::string CALLER;
  std::string DESTADDR;
  std::string VIAADDR;
  std::string FROMIP;
  int32_t REC_FORMAT = 0;  // 0 channel recording, 1 PCM, 2 mu-law, 6 OKI ADPCM, 11 Rhetorex ADPCM
  std::string USER1;
  std::string USER2;
  std::string USER3;
  std::string USER4;
  std::string USER5;
  std::string USER6;
  std::string USER7;
  std::string USER8;
  std::string USER9;
  std::string USER10;
  std::string PTNAME;
  std::string PATIENT_DOB;
  std::string ORDERDRNM;
  std::string MCKESSONCODE;
  std::string EXAMCODE;
  std::string EXAMDESC;
  std::string FACILITY;
  int32_t TOTALLENGTH = 0;  // milliseconds from the start of the dictation to its end

  bool operator==(const JobRec&) const = default;
};

}  // namespace dk6
