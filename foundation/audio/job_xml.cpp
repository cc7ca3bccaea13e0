#include "foundation/audio/job_xml.h"

#include <array>
#include <exception>
#include <variant>

#include "foundation/xml/xml_reader.h"
#include "foundation/xml/xml_writer.h"

namespace dk6 {
namespace {

using TextField = std::string JobRec::*;
using IntField = int32_t JobRec::*;

struct TaggedField {
  std::string_view tag;
  std::variant<TextField, IntField> field;
};

// The tagged fields in the order of the DKXML text.
constexpr std::array<TaggedField, 50> kTaggedFields{{
    {"AUTHORID", &JobRec::AUTHORID},       {"STATUS", &JobRec::STATUS},
    {"SUBJID", &JobRec::SUBJID},           {"JOBID", &JobRec::JOBID},
    {"STARTTM", &JobRec::STARTTM},         {"STARTDT", &JobRec::STARTDT},
    {"ENDTM", &JobRec::ENDTM},             {"ENDDT", &JobRec::ENDDT},
    {"PORT", &JobRec::PORT},               {"PARTITION", &JobRec::PARTITION},
    {"WORKTYPE", &JobRec::WORKTYPE},       {"SITEID", &JobRec::SITEID},
    {"LENGTH", &JobRec::LENGTH},           {"SUBJFIELD", &JobRec::SUBJFIELD},
    {"PORT_DESC", &JobRec::PORT_DESC},     {"PREVJOBID", &JobRec::PREVJOBID},
    {"TRANSFORM", &JobRec::TRANSFORM},     {"TRANSAUTHOR", &JobRec::TRANSAUTHOR},
    {"PRIORITY", &JobRec::PRIORITY},       {"ORDERNO", &JobRec::ORDERNO},
    {"PATIENTID", &JobRec::PATIENTID},     {"ASSOC", &JobRec::ASSOC},
    {"DEPT", &JobRec::DEPT},               {"LOCATION", &JobRec::LOCATION},
    {"CHAN", &JobRec::CHAN},               {"CALLEE", &JobRec::CALLEE},
    {"CALLER", &JobRec::CALLER},           {"DESTADDR", &JobRec::DESTADDR},
    {"VIAADDR", &JobRec::VIAADDR},         {"FROMIP", &JobRec::FROMIP},
    {"REC_FORMAT", &JobRec::REC_FORMAT},   {"USER1", &JobRec::USER1},
    {"USER2", &JobRec::USER2},             {"USER3", &JobRec::USER3},
    {"USER4", &JobRec::USER4},             {"USER5", &JobRec::USER5},
    {"USER6", &JobRec::USER6},             {"USER7", &JobRec::USER7},
    {"USER8", &JobRec::USER8},             {"USER9", &JobRec::USER9},
    {"USER10", &JobRec::USER10},           {"PTNAME", &JobRec::PTNAME},
    {"PATIENT_DOB", &JobRec::PATIENT_DOB}, {"ORDERDRNM", &JobRec::ORDERDRNM},
    {"MCKESSONCODE", &JobRec::MCKESSONCODE}, {"FACILITY", &JobRec::FACILITY},
    {"EXAMCODE", &JobRec::EXAMCODE},       {"EXAMDESC", &JobRec::EXAMDESC},
    {"ATTENDING", &JobRec::ATTENDING},     {"TOTALLENGTH", &JobRec::TOTALLENGTH},
}};

// ASSOC lists associated jobs and has no capacity; every other text has.
std::string Stored(TextField field, std::string_view value) {
  return field == &JobRec::ASSOC ? std::string(value) : CutJobText(value);
}

std::string_view DefaultOf(TextField field, const JobRec& record) {
  if (field == &JobRec::AUTHORID) return "0";
  if (field == &JobRec::STATUS) return "U";
  if (field == &JobRec::PRIORITY) return "2";
  if (field == &JobRec::STARTTM) return "00:00:00";
  if (field == &JobRec::STARTDT) return "01/01/1900";
  // The end defaults to the start, read before it in the table's order.
  if (field == &JobRec::ENDTM) return record.STARTTM;
  if (field == &JobRec::ENDDT) return record.STARTDT;
  return {};
}

}  // namespace

bool ParseJobXML(std::string_view text, JobRec& record, std::string& message) {
  message.clear();
  try {
    if (XmlTagText("DKXML", text).empty()) {
      message = "XML Error: Missing DKXML";
      return false;
    }
    for (const TaggedField& entry : kTaggedFields) {
      if (const auto* int_field = std::get_if<IntField>(&entry.field)) {
        record.*(*int_field) = XmlReadInt(entry.tag, text, 0);
      } else {
        const TextField field = std::get<TextField>(entry.field);
        const std::string fallback(DefaultOf(field, record));
        record.*field = Stored(field, XmlReadStr(entry.tag, text, fallback));
      }
    }
    record.ExtraText.clear();
    record.RoutedID.clear();
    return true;
  } catch (const std::exception& error) {
    message = std::string("Exception:") + error.what();
    return false;
  }
}

void BuildJobXMLString(const JobRec& record, std::string& text) {
  text = "<DKXML>";
  for (const TaggedField& entry : kTaggedFields) {
    if (const auto* int_field = std::get_if<IntField>(&entry.field)) {
      text += XmlIntTag(entry.tag, record.*(*int_field));
    } else {
      const TextField field = std::get<TextField>(entry.field);
      text += XmlStrTag(entry.tag, Stored(field, record.*field));
    }
  }
  text += "</DKXML>";
}

std::string BuildJobXMLString(const JobRec& record) {
  std::string text;
  BuildJobXMLString(record, text);
  return text;
}

}  // namespace dk6
