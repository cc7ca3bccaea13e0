// The database schema: the fields and indexes of the system's six tables.
//
// A table created from these declarations, or restructured to them, has
// exactly these fields in this order. Every index is a plain ascending,
// non-unique index over fields joined by ";".
#include "foundation/tables/table_schemas.h"

namespace dk6 {
namespace {

constexpr FieldDecl kJobsFields[] = {
    {"job", 'N', 10, 0},        {"partno", 'N', 4, 0},    {"priority", 'C', 1, 0},   {"status", 'C', 1, 0},
    {"oldstatus", 'C', 1, 0},   {"author", 'C', 10, 0},   {"d_start_dt", 'D', 8, 0}, {"d_start_tm", 'C', 10, 0},
    {"d_end_dt", 'D', 8, 0},    {"d_end_tm", 'C', 10, 0}, {"t_start_dt", 'D', 8, 0}, {"t_start_tm", 'C', 10, 0},
    {"t_end_dt", 'D', 8, 0},    {"t_end_tm", 'C', 10, 0}, {"length", 'N', 6, 0},     {"wt", 'N', 5, 0},
    {"subjfield", 'C', 1, 0},   {"subject", 'C', 20, 0},  {"scribe", 'C', 6, 0},     {"tranauth", 'C', 8, 0},
    {"siteID", 'C', 6, 0},      {"tranID", 'C', 6, 0},    {"routedID", 'C', 6, 0},   {"prevjob", 'N', 10, 0},
    {"transform", 'C', 15, 0},  {"dept", 'C', 15, 0},     {"archived", 'D', 8, 0},   {"m1", 'C', 250, 0},
    {"m2", 'C', 250, 0},        {"m3", 'C', 250, 0},      {"m4", 'C', 250, 0},       {"patientid", 'C', 20, 0},
    {"goalmet", 'C', 1, 0},     {"recd_dt", 'D', 8, 0},   {"recd_tm", 'C', 10, 0},   {"turntime", 'N', 7, 2},
    {"ttgoal", 'N', 7, 2},      {"export_dt", 'D', 8, 0}, {"export_tm", 'C', 10, 0}, {"loc", 'C', 20, 0},
    {"user1", 'C', 40, 0},      {"user2", 'C', 40, 0},    {"user3", 'C', 40, 0},     {"user4", 'C', 40, 0},
    {"Chan", 'N', 3, 0},        {"Port", 'N', 4, 0},      {"Caller", 'C', 30, 0},    {"Callee", 'C', 30, 0},
    {"DestAddr", 'C', 30, 0},   {"ViaAddr", 'C', 30, 0},  {"FromIP", 'C', 30, 0},    {"recformat", 'N', 4, 0},
    {"org", 'C', 10, 0},        {"due_dt", 'D', 8, 0},    {"due_tm", 'C', 10, 0},    {"Attending", 'C', 10, 0},
    {"TotalLength", 'N', 8, 0},
};
constexpr IndexDecl kJobsIndexes[] = {
    {"PRIMARY", "job"},
    {"DKJobs2", "Priority;due_dt;due_tm;JOB"},
    {"DKJobs3", "Author;d_end_dt;d_end_tm;JOB"},
    {"DKJobs4", "TranID;t_end_dt;t_end_tm;JOB"},
    {"DKJobs5", "archived;JOB"},
    {"DKJobs6", "wt;JOB"},
    {"DKJobs7", "Status"},
    {"DKJobs8", "Subject"},
    {"DKJobs9", "prevjob"},
    {"DKJobs10", "d_end_dt"},
    {"DKJobs11", "t_end_dt"},
    {"DKJobs12", "patientid"},
    {"DKJobs13", "recd_dt"},
    {"DKJobs14", "export_dt"},
    {"DKJobs15", "partno"},
    {"DKJobs16", "wt"},
    {"DKJobs17", "routedID"},
    {"DKJobs18", "turntime"},
    {"DKJobs19", "length"},
    {"DKJobs20", "goalmet"},
    {"DKJobs21", "dept"},
    {"DKJobs22", "loc"},
    {"DKJobs23", "siteID"},
    {"DKJobs24", "org"},
};

constexpr FieldDecl kChannelsFields[] = {
    {"Chan", 'N', 3, 0},    {"Port", 'N', 4, 0},      {"status", 'N', 4, 0},     {"location", 'C', 20, 0},
    {"PartNo", 'N', 4, 0},  {"AuthorID", 'N', 6, 0},  {"SubjectID", 'C', 99, 0}, {"SiteID", 'C', 6, 0},
    {"JobID", 'C', 8, 0},   {"BeginTM", 'C', 8, 0},   {"SubjField", 'C', 1, 0},  {"Priority", 'C', 1, 0},
    {"Text", 'C', 255, 0},  {"Author", 'C', 30, 0},   {"Answered", 'N', 9, 0},   {"Caller", 'C', 30, 0},
    {"Callee", 'C', 30, 0}, {"DestAddr", 'C', 30, 0}, {"FromIP", 'C', 30, 0},    {"ViaAddr", 'C', 30, 0},
};
constexpr IndexDecl kChannelsIndexes[] = {
    {"PRIMARY", "Chan"},
};

constexpr FieldDecl kAuthorsFields[] = {
    {"ID", 'N', 12, 0},       {"PartNo", 'N', 4, 0},    {"TranAuth", 'C', 10, 0}, {"WorkType", 'N', 5, 0},
    {"Name", 'C', 30, 0},     {"FastFwd", 'N', 6, 0},   {"Rewind", 'N', 6, 0},    {"Silence", 'N', 6, 0},
    {"CmdTable", 'C', 50, 0}, {"Priority", 'N', 2, 0},  {"WorkPool", 'C', 3, 0},  {"PW", 'C', 1, 0},
    {"NW", 'C', 1, 0},        {"SW", 'C', 1, 0},        {"JW", 'C', 1, 0},        {"WW", 'C', 1, 0},
    {"RW", 'C', 1, 0},        {"RWW", 'C', 1, 0},       {"RJW", 'C', 1, 0},       {"RFW", 'C', 1, 0},
    {"RLO", 'C', 1, 0},       {"SJ", 'C', 1, 0},        {"Skip", 'C', 1, 0},      {"Comments", 'C', 250, 0},
    {"LI", 'C', 1, 0},        {"ListPart", 'C', 1, 0},  {"PartList", 'C', 20, 0}, {"Password", 'C', 10, 0},
    {"DTMFSen", 'C', 1, 0},   {"Retreat", 'N', 6, 0},   {"InputGain", 'N', 6, 0}, {"SiteID", 'C', 6, 0},
    {"Dept", 'C', 8, 0},      {"DictPart", 'C', 20, 0}, {"AltWork", 'C', 20, 0},  {"DigitMask", 'C', 6, 0},
    {"UseMask", 'C', 1, 0},   {"Listen", 'C', 50, 0},   {"RecFormt", 'N', 3, 0},  {"Logging", 'C', 1, 0},
    {"Compress", 'C', 1, 0},  {"Location", 'C', 30, 0}, {"Attending", 'C', 1, 0},
};
constexpr IndexDecl kAuthorsIndexes[] = {
    {"PRIMARY", "ID"},
    {"DKAuthors2", "Name"},
    {"DKAuthors3", "PartNo"},
};

constexpr FieldDecl kSystemFields[] = {
    {"LastJob", 'N', 8, 0},   {"Channels", 'N', 3, 0},    {"DictJobs", 'N', 7, 0},   {"TranJobs", 'N', 7, 0},
    {"DToday", 'N', 7, 0},    {"TToday", 'N', 7, 0},      {"Start_Dt", 'D', 8, 0},   {"Start_Tm", 'C', 11, 0},
    {"Status", 'C', 36, 0},   {"Errors", 'N', 7, 0},      {"LastErrTm", 'C', 24, 0}, {"LastErr", 'C', 200, 0},
    {"Warnings", 'N', 7, 0},  {"LastWarnTm", 'C', 24, 0}, {"LastWarn", 'C', 200, 0}, {"Active", 'N', 3, 0},
    {"RefCount", 'N', 10, 0}, {"ImportJobs", 'N', 7, 0},  {"ExportJobs", 'N', 7, 0}, {"IToday", 'N', 7, 0},
    {"EToday", 'N', 7, 0},    {"SIP0", 'C', 40, 0},       {"SIP1", 'C', 40, 0},      {"SIP2", 'C', 40, 0},
    {"SIP3", 'C', 40, 0},     {"SIP4", 'C', 40, 0},       {"SIP5", 'C', 40, 0},      {"SIP6", 'C', 40, 0},
    {"SIP7", 'C', 40, 0},     {"SIP8", 'C', 40, 0},       {"SIP9", 'C', 40, 0},      {"PavoJobs", 'N', 7, 0},
    {"PavoToday", 'N', 7, 0}, {"ActivePC", 'N', 3, 0},
};

constexpr FieldDecl kPatientsFields[] = {
    {"Partition", 'C', 4, 0},  {"OrderNo", 'C', 20, 0},  {"PatientID", 'C', 20, 0}, {"PtName", 'C', 35, 0},
    {"ExamCode", 'C', 20, 0},  {"ExamDesc", 'C', 50, 0}, {"ExamDate", 'D', 8, 0},   {"OrderDr", 'C', 8, 0},
    {"FileDate", 'D', 8, 0},   {"FileTime", 'C', 10, 0}, {"TimeStamp", 'C', 10, 0}, {"Dict_Date", 'D', 8, 0},
    {"Dict_Time", 'C', 10, 0}, {"AuthorID", 'C', 10, 0}, {"JobID", 'C', 8, 0},      {"Status", 'C', 1, 0},
    {"Created", 'D', 8, 0},
};
constexpr IndexDecl kPatientsIndexes[] = {
    {"PRIMARY", "Partition;OrderNo"},
    {"DKMP2", "Partition;PatientID"},
    {"DKMP3", "JobID"},
    {"DKMP4", "Status"},
    {"DKMP5", "AuthorID"},
    {"DKMP6", "Partition"},
    {"DKMP7", "Created"},
};

constexpr FieldDecl kUsersFields[] = {
    {"ID", 'C', 12, 0},      {"Name", 'C', 30, 0},     {"Password", 'C', 8, 0},   {"Server", 'C', 1, 0},
    {"Config", 'C', 1, 0},   {"Jobs", 'C', 1, 0},      {"Authors", 'C', 1, 0},    {"Users", 'C', 1, 0},
    {"Maintain", 'C', 1, 0}, {"Listen", 'C', 1, 0},    {"Patients", 'C', 1, 0},   {"Logs", 'C', 1, 0},
    {"Prompts", 'C', 1, 0},  {"WorkPools", 'C', 1, 0}, {"Partitions", 'C', 1, 0}, {"PartList", 'C', 20, 0},
    {"Hippa", 'N', 4, 0},    {"Priority", 'C', 1, 0},
};
constexpr IndexDecl kUsersIndexes[] = {
    {"PRIMARY", "ID"},
};

}  // namespace

const TableDecl kJobsTableDecl{"DK6JOBS", kJobsFields, kJobsIndexes};
const TableDecl kChannelsTableDecl{"DK6CHAN", kChannelsFields, kChannelsIndexes};
const TableDecl kAuthorsTableDecl{"DK6AUTHORS", kAuthorsFields, kAuthorsIndexes};
const TableDecl kSystemTableDecl{"DK6SYSTEM", kSystemFields, {}};
const TableDecl kPatientsTableDecl{"DK6MP", kPatientsFields, kPatientsIndexes};
const TableDecl kUsersTableDecl{"DK6USER", kUsersFields, kUsersIndexes};

}  // namespace dk6
