// Job records for the audio tests.
#pragma once

#include <string>

#include "foundation/audio/job_record.h"

namespace dk6::testing {

// A record with every field set to a value of its own, texts with XML
// specials and bytes above 0x7F.
inline JobRec FullJobRecord() {
  JobRec r;
  r.SITEID = "Site <North>";
  r.AUTHORID = "1042";
  r.STATUS = "N";
  r.SUBJID = "Pat & \"Co\"";
  r.JOBID = 1234567;
  r.STARTTM = "08:15:30";
  r.STARTDT = "03/14/2024";
  r.ENDTM = "08:19:02";
  r.ENDDT = "03/15/2024";
  r.PORT = 17;
  r.PARTITION = 3;
  r.WORKTYPE = 999;
  r.LENGTH = 212;
  r.SUBJFIELD = "MRN";
  r.PRIORITY = "1";
  r.PORT_DESC = "Line 17 'east'";
  r.TRANSAUTHOR = "T1042";
  r.TRANSFORM = "Letter.dot";
  r.PREVJOBID = -5;
  r.ASSOC = "1234560^1234561^";
  r.PATIENTID = "P\xE9tur-09";
  r.ORDERNO = "ORD>77";
  r.ReceivedDateTime = 45000.5;
  r.ReceivedTime = "09:00:00";
  r.ReceivedDate = "03/16/2024";
  r.DEPT = "Radiology";
  r.ExtraText = "extra";
  r.RoutedID = "TX9";
  r.LOCATION = "Wing B";
  r.ATTENDING = "Dr. \xC5ngstr\xF6m";
  r.CHAN = 42;
  r.CALLEE = "sip:100@127.0.0.1";
  r.CALLER = "\"Desk\" <sip:200@127.0.0.1>";
  r.DESTADDR = "127.0.0.1:5060";
  r.VIAADDR = "SIP/2.0/UDP 127.0.0.1:5062";
  r.FROMIP = "127.0.0.1";
  r.REC_FORMAT = 11;
  r.USER1 = "u1";
  r.USER2 = "u2";
  r.USER3 = "u3";
  r.USER4 = "u4";
  r.USER5 = "u5";
  r.USER6 = "u6";
  r.USER7 = "u7";
  r.USER8 = "u8";
  r.USER9 = "u9";
  r.USER10 = "u10";
  r.PTNAME = "O'Neil, Ann";
  r.PATIENT_DOB = "01/02/1960";
  r.ORDERDRNM = "Dr Who";
  r.MCKESSONCODE = "MC-1";
  r.EXAMCODE = "EX1";
  r.EXAMDESC = "Chest &amp; back";
  r.FACILITY = "Main";
  r.TOTALLENGTH = 213456;
  return r;
}

// The record as it comes back from its DKXML text: the untagged fields are
// not carried, ExtraText and RoutedID are cleared and the received fields are
// those of the record read into.
inline JobRec AsCarried(JobRec record, const JobRec& read_into = {}) {
  record.ExtraText.clear();
  record.RoutedID.clear();
  record.ReceivedDateTime = read_into.ReceivedDateTime;
  record.ReceivedTime = read_into.ReceivedTime;
  record.ReceivedDate = read_into.ReceivedDate;
  return record;
}

}  // namespace dk6::testing
