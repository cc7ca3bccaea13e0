// Configuration fixtures built in code: records filled with values that
// differ from both the blank and the absent value of every field (booleans
// alternate with the seed so both states occur), a model at every limit, and
// a comparison that names the first slot that differs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "foundation/config/system_model.h"
#include "foundation/util/text.h"

namespace dk6::testing {

// Installs a silence time-out provider for one test.
class SilenceTimeout {
 public:
  explicit SilenceTimeout(int seconds) {
    SetSilenceTimeoutProvider([seconds] { return seconds; });
  }
  SilenceTimeout(const SilenceTimeout&) = delete;
  SilenceTimeout& operator=(const SilenceTimeout&) = delete;
  ~SilenceTimeout() { SetSilenceTimeoutProvider(nullptr); }
};

inline std::string T(std::string_view name, int seed) { return std::string(name) + "_" + std::to_string(seed); }

// Alternates with the seed and the field's position.
inline bool B(int seed, int k) { return (seed + k) % 2 == 0; }

// The first `count` entries used (first, first + 1, ...), the rest -1.
template <size_t N>
void FillList(std::array<int, N>& list, size_t count, int first) {
  list.fill(-1);
  for (size_t i = 0; i < count && i < N; ++i) list[i] = first + static_cast<int>(i);
}

inline void FillPartition(PartRecord& r, int seed) {
  int n = seed * 100;
  r.InUse = true;
  r.DESC = T("DESC", seed);
  r.TRANSSITE = T("TRANSSITE", seed);
  r.AUTHORLEN = n + 1;
  r.PASSLEN = n + 2;
  r.SUBJLEN = n + 3;
  r.WTLEN = n + 4;
  r.DEF_WORKTYPE = n + 5;
  r.COMMAND_NAME = T("COMMAND_NAME", seed);
  r.USE_MPI = B(seed, 1);
  r.USE_ORDER = B(seed, 2);
  r.CREATE_DCF = B(seed, 3);
  r.ALLOW_INVALID = B(seed, 4);
  r.PIF_PATH = T("PIF_PATH", seed);
  r.DCF_PATH = T("DCF_PATH", seed);
  r.PIF_EXT = T("PIF_EXT", seed);
  r.MPI_PART_NO = n + 6;
  r.LIMIT_AUTHOR = B(seed, 5);
  r.USE_BONG = B(seed, 6);
  r.PROMPT_USER = B(seed, 7);
  r.JOB_INFO = "WJADPSL";
  r.ON_INVALID = n + 7;
  r.TRIM_LENGTH = n + 8;
  r.PAT_LEN = n + 9;
  r.MIN_SUBJ = n + 10;
  r.PROGRESS_MAX = n + 11;
  r.CSV_FILE = B(seed, 8);
  r.CSV_FOLDER = T("CSV_FOLDER", seed);
  r.PROMPT_WELCOME = B(seed, 9);
  r.ATTENDING_VERIFY = B(seed, 10);
  r.LISTEN_COMMAND = T("LISTEN_COMMAND", seed);
  r.RECORD_FMT = n + 12;
  r.REQ_POUND = B(seed, 11);
  r.P_PROMPT_1 = n + 13;
  r.P_PROMPT_2 = n + 14;
  r.P_PROMPT_3 = n + 15;
  r.COMPRESS_AUDIO = B(seed, 12);
  r.ORG = T("ORG", seed);
  r.LOCATIONS = "North#South";
  r.XREF2 = B(seed, 13);
  r.XREF2_USE = T("XREF2_USE", seed);
  r.XREF2_DETERMINE = T("XREF2_DETERMINE", seed);
  r.XREF2_TABLE = T("XREF2_TABLE", seed);
  r.LOCATION_LEN = n + 16;
  r.DEPT_LEN = n + 17;
  r.ALLOW_SKIP = B(seed, 14);
  r.FASTFWD = n + 18;
  r.REWIND = n + 19;
  r.SILENCE = n + 20;
  r.USER1_LEN = n + 21;
  r.TWOSECONDPAUSE = B(seed, 15);
}

inline void FillWorkType(WorkRecord& r, int seed) {
  int n = seed * 100;
  r.InUse = true;
  r.CODE = n + 1;
  r.DESC = T("DESC", seed);
  r.PARTNO = n + 2;
  r.DEPT = "D" + std::to_string(seed);
  r.TRANSFORM = "F" + std::to_string(seed);
  r.SUBJFIELD = "M";
  r.SUBJLEN = n + 3;
  r.MULTISUBJ = B(seed, 1);
  r.VERIFYSUBJ = B(seed, 2);
  r.BARCODE = B(seed, 3);
  r.CHG_SUBJ = B(seed, 4);
  r.PLAY_JOB = B(seed, 5);
  r.TRIM = n + 4;
  r.TRIM_LEN = n + 5;
  r.JOB_INFO = "WJA";
  r.DEF_PRIORITY = n + 6;
  r.TTGOAL = seed + 0.25;
  r.SITEID = T("SITEID", seed);
  r.VALID_LOCATIONS = "East#West";
  r.W_PROMPT_1 = n + 7;
  r.W_PROMPT_2 = n + 8;
  r.W_PROMPT_3 = n + 9;
}

inline void FillPort(PortRec& r, int seed) {
  int n = seed * 100;
  r.InUse = true;
  r.ENABLED = B(seed, 1);
  r.DESC = T("DESC", seed);
  r.PARTNO = n + 1;
  r.WORKTYPE = n + 2;
  r.MODE = n + 3;
  r.LISTEN = n + 4;
  r.DICT_CMD_NAME = T("DICT_CMD_NAME", seed);
  r.LISTEN_CMD_NAME = T("LISTEN_CMD_NAME", seed);
  r.TRANS_CMD_NAME = T("TRANS_CMD_NAME", seed);
  r.DIRECT = B(seed, 2);
  r.AUTHOR_ID = T("AUTHOR_ID", seed);
  r.MATCH = T("MATCH", seed);
  r.TWO_SECOND_PAUSE = B(seed, 3);
  r.AUTHORLENPORT = n + 5;
  r.PASSLENPORT = n + 6;
}

inline void FillImport(ImportRecord& r, int seed) {
  int n = seed * 100;
  r.InUse = true;
  r.DESC = T("DESC", seed);
  r.PARTNO = n + 1;
  r.PATH = "/imports/" + T("PATH", seed);
  r.FILE_FORMAT = n + 2;
  r.DO_EXPORT = B(seed, 1);
  r.ENABLED = B(seed, 2);
  r.WORK_FIELD = n + 3;
  r.SUBJECT_FIELD = n + 4;
  r.AUTHOR_FIELD = n + 5;
  r.AUTHOR_TIME_FIELD = n + 6;
  r.XREF = B(seed, 3);
  r.XREF_USE = T("XREF_USE", seed);
  r.XREF_DETERMINE = T("XREF_DETERMINE", seed);
  r.XREF_TABLE = T("XREF_TABLE", seed);
  r.LOCATION_FIELD = n + 7;
  r.WORKTYPE = n + 8;
  r.MIN_FILE_SIZE = n + 9;
}

// Lists hold `entries` entries each (at most their size).
inline void FillExport(ExportRecord& r, int seed, size_t entries) {
  int n = seed * 100;
  r.InUse = true;
  r.DESC = T("DESC", seed);
  r.PARTNO = n + 1;
  r.PATH = "/exports/" + T("PATH", seed);
  r.FILE_FORMAT = n + 2;
  r.WAV_FORMAT = n + 3;
  r.ARCHIVE = B(seed, 1);
  r.ENABLED = B(seed, 2);
  r.PRIOR_0 = B(seed, 3);
  r.PRIOR_1 = B(seed, 4);
  r.PRIOR_2 = B(seed, 5);
  FillList(r.X_WORKTYPES, entries, 11);
  FillList(r.X_AUTHORS, entries, 21);
  FillList(r.X_LOCATIONS, entries, 0);  // 0 is a location
  FillList(r.X_DEPTS, entries, 0);
  r.INC_AUTHOR = true;
  r.EXC_AUTHOR = B(seed, 6);
  r.INC_WORKTYPE = B(seed, 7);
  r.EXC_WORKTYPE = !r.INC_WORKTYPE;
  r.INC_LOCATIONS = true;
  r.INC_DEPTS = true;
  r.PORT = T("PORT", seed);
}

inline void FillWorkPool(WorkPoolRec& r, int seed) {
  r.InUse = true;
  r.DESC = T("DESC", seed);
  r.AUTO_INCLUDE = B(seed, 1);
}

inline void FillItem(ItemRec& r, int seed, size_t entries) {
  int n = seed * 100;
  r.InUse = true;
  r.WORKPOOL = 1 + seed % kMaxWorkPool;
  r.PARTNO = n + 1;
  r.LEVEL = seed % kWorkPoolLevels;
  r.USE_DEPT = true;
  FillList(r.WP_DEPTS, entries, 31);
  r.USE_WORKTYPE = true;
  FillList(r.WP_WORKTYPES, entries, 41);
  r.USE_AUTHOR = true;
  FillList(r.WP_AUTHORS, entries, 51);
  r.USE_PRIORITY = B(seed, 1);
  r.PRIORITY_COMP = "<>";
  r.PRIORITY = n + 2;
  r.USE_TIME = B(seed, 2);
  r.TIME_COMP = ">=";
  r.TIME = n + 3;
  r.USE_LOCATION = true;
  FillList(r.LOCATION, entries, 61);
  r.ORG = T("ORG", seed);
  r.USE_ORG = B(seed, 3);
}

inline void FillPBX(PBXRecord& r, int seed) {
  r.DISPLAY_NAME = T("DISPLAY_NAME", seed);
  r.USER_NAME = T("USER_NAME", seed);
  r.ENABLED = B(seed, 1);
  r.DOMAIN = T("DOMAIN", seed);
  r.PROXY = T("PROXY", seed);
  r.PASSWORD = ScrambleString(T("secret", seed));
  r.AUTHORIZATION = T("AUTHORIZATION", seed);
  r.EXPIRE = seed * 100 + 1;
  r.REGISTER = B(seed, 2);
  r.InUse = true;
}

// Every setting away from its blank and its absent value.
inline void FillSettings(TSystemSettings& s) {
  s.VOXACTIVATE = true;
  s.REQUIRE_POUND = false;
  s.PARTNOLEN = 3;
  s.SILENCE = 7;
  s.FASTFWD = 11;
  s.REWIND = 12;
  s.RETREAT = 4;
  s.TONETABLE = 2;
  s.AUTHORLEN = 8;
  s.PASSLEN = 9;
  s.SUBJLEN = 5;
  s.TRANSLEN = 4;
  s.WTLEN = 2;
  s.TRANSITE = "Main site";
  s.DELETE_JOB_RECORDS = true;
  s.PURGE_EXPORTED = true;
  s.PURGE_DAYS = 41;
  s.IMPORT_PURGE_DAYS = 91;
  s.DICTATE_CMD_NAME = "Dictate map";
  s.LISTEN_CMD_NAME = "Listen map";
  s.TRANSCRIBE_CMD_NAME = "Transcribe map";
  s.TRANS_BEGIN = "F";
  s.TRANS_BEGIN_PATH = "/srv/begin";
  s.NETWORK_BACKUP = true;
  s.NETWORK_BACKUP_PATH = "/mnt/backup";
  s.GLOBAL_AUTHORS = true;
  s.USE_PATIENTID = true;
  s.CREATE_CSV = true;
  s.RETURN_WAITING = false;
  s.USE_D_END_DT = false;
  s.IN_PROGRESS = true;
  s.WELCOME = true;
  s.JOB_DELETE_DAYS = 733;
  s.NETWORK_BACKUP_DAYS = 16;
  s.JOB_DATA = 91;
  s.DTMF_METHOD = 0;
  s.PURGING_DAYS = "Monday Thursday";
  s.DAYS_TO_KEEP_MPI_DATA = 11;
  s.DAYS_TO_KEEP_MPI_RECORDS = 92;
  s.SIP_PORT = 5070;
  s.SIP_ADDRESS = "10.1.2.3";
  s.RTP_START = 20000;
  s.RTP_END = 20400;
  s.SIP_AUDIO_CODEC1 = 8;
  s.SIP_AUDIO_CODEC2 = 0;
  s.SIP_AUDIO_CODEC3 = 18;
  s.MIN_DTMF_MS = 60;
  s.GT_LOG_LEVEL = 2;
  s.SIP_INTERNAL_PORT = 8715;
  s.RTP_INACTIVITY = 900;
  s.LOCAL_NAT_ADDRESS = false;
  s.INPUT_GAIN = 3;
  s.ANY_WORKTYPE = true;
  s.MAX_JITTER_BUFFERS = true;
  s.USE_STUN = true;
  s.WAN_ADDRESS = "203.0.113.5";
  s.STUN_ADDRESS = "stun.example.net";
  s.CHANNEL_NO_AUDIO_ERROR = 17;
  s.CHANNEL_NO_AUDIO_WARNING = 31;
  s.SLAVE_DICTALON = true;
  s.MASTER_DICTALON = true;
  s.MASTER_PATH = "/mnt/master";
  s.MAX_FATAL_ERRORS = 6;
  s.MACHINE_NAME = "CONSOLE1";
}

// A model with every slot that the file can hold in use and every list full.
inline std::unique_ptr<TSystem> FullSystem() {
  auto s = std::make_unique<TSystem>();
  FillSettings(*s);
  for (int p = 1; p <= kMaxPartition; ++p) FillPartition(s->Partitions[p], p);
  s->Partitions[1].DESC = "A&B <C> \"q\" 'apostrophe'";  // escaped, and cut to 25
  for (int w = 1; w <= kMaxWorkType; ++w) FillWorkType(s->WorkTypes[w], w);
  for (size_t i = 0; i < kImportSlots; ++i) FillImport(s->Imports[i], static_cast<int>(i));
  for (size_t i = 0; i < kExportSlots; ++i) FillExport(s->Exports[i], static_cast<int>(i), 41);
  for (size_t i = 0; i < kPortSlots; ++i) FillPort(s->Ports[i], static_cast<int>(i));
  for (int w = 1; w <= kMaxWorkPool; ++w) FillWorkPool(s->WorkPools[w], w);
  for (size_t i = 0; i < kWorkPoolItemSlots; ++i) FillItem(s->WorkPoolItems[i], static_cast<int>(i), 21);
  for (size_t i = 0; i < kPBXSlots; ++i) FillPBX(s->PBXs[i], static_cast<int>(i));
  return s;
}

template <class Array>
void ExpectSameSlots(const Array& actual, const Array& expected, const char* name) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!(actual[i] == expected[i])) {
      ADD_FAILURE() << name << "[" << i << "] differs";
      return;
    }
  }
}

// The configuration a file holds: the load state (status, file name and
// age, Loaded, SaveTime), MACHINE_NAME (never read back) and the derived
// filters are not part of it.
inline void ExpectSameConfiguration(const TSystem& actual, const TSystem& expected) {
  TSystemSettings a = actual;
  TSystemSettings e = expected;
  for (TSystemSettings* s : {&a, &e}) {
    s->StatusText.clear();
    s->FileName.clear();
    s->FileAge = 0;
    s->Loaded = false;
    s->SaveTime = 0;
    s->MACHINE_NAME.clear();
  }
  EXPECT_TRUE(a == e) << "settings differ";
  ExpectSameSlots(actual.Partitions, expected.Partitions, "Partitions");
  ExpectSameSlots(actual.WorkTypes, expected.WorkTypes, "WorkTypes");
  ExpectSameSlots(actual.Imports, expected.Imports, "Imports");
  ExpectSameSlots(actual.Exports, expected.Exports, "Exports");
  ExpectSameSlots(actual.Ports, expected.Ports, "Ports");
  ExpectSameSlots(actual.PBXs, expected.PBXs, "PBXs");
  ExpectSameSlots(actual.WorkPoolItems, expected.WorkPoolItems, "WorkPoolItems");
  for (size_t i = 0; i < kWorkPoolSlots; ++i) {
    WorkPoolRec a_pool = actual.WorkPools[i];
    WorkPoolRec e_pool = expected.WorkPools[i];
    a_pool.Filters = {};
    e_pool.Filters = {};
    if (!(a_pool == e_pool)) {
      ADD_FAILURE() << "WorkPools[" << i << "] differs";
      return;
    }
  }
}

}  // namespace dk6::testing
