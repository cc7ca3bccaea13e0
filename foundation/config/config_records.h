// The records of the configuration model. Every member starts at its blank
// value, the value a slot has when nothing is configured in it; what the file
// loader stores for a missing key lives with the file layout
// (config_fields.h). Readers use a slot only when its InUse is true.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "foundation/config/fixed_text.h"

namespace dk6 {

// Slot counts of the record arrays (valid indexes 0 .. count - 1).
inline constexpr size_t kPartitionSlots = 500;
inline constexpr size_t kWorkTypeSlots = 1000;
inline constexpr size_t kImportSlots = 21;
inline constexpr size_t kExportSlots = 101;
inline constexpr size_t kPortSlots = 252;
inline constexpr size_t kWorkPoolSlots = 100;
inline constexpr size_t kWorkPoolItemSlots = 201;
inline constexpr size_t kPBXSlots = 10;

// Highest partition number and work-type slot that are loaded and saved.
inline constexpr int kMaxPartition = 499;
inline constexpr int kMaxWorkType = 999;
inline constexpr int kMaxWorkPool = 99;

// Work-pool levels 0..12; the server consults 1..12.
inline constexpr int kWorkPoolLevels = 13;

// Unused entries of the number lists hold -1.
template <size_t N>
constexpr std::array<int, N> UnusedList() {
  std::array<int, N> list{};
  list.fill(-1);
  return list;
}

struct PartRecord {
  bool InUse = false;
  FixedText<25> DESC;
  std::string TRANSSITE;
  int AUTHORLEN = 0;
  int PASSLEN = 10;
  int SUBJLEN = 0;
  int WTLEN = 0;
  int DEF_WORKTYPE = -1;
  std::string COMMAND_NAME;
  bool USE_MPI = false;
  bool USE_ORDER = false;
  bool CREATE_DCF = false;
  bool ALLOW_INVALID = false;
  std::string PIF_PATH;
  std::string DCF_PATH;
  std::string PIF_EXT;
  int MPI_PART_NO = 0;
  bool LIMIT_AUTHOR = true;
  bool USE_BONG = true;
  bool PROMPT_USER = true;
  FixedText<9> JOB_INFO;
  int ON_INVALID = 0;
  int TRIM_LENGTH = 0;
  int PAT_LEN = 0;
  int MIN_SUBJ = 0;
  int PROGRESS_MAX = 0;
  bool CSV_FILE = true;
  std::string CSV_FOLDER;
  bool PROMPT_WELCOME = false;
  bool ATTENDING_VERIFY = false;
  std::string LISTEN_COMMAND;
  int RECORD_FMT = 0;
  bool REQ_POUND = true;
  int P_PROMPT_1 = 0;
  int P_PROMPT_2 = 0;
  int P_PROMPT_3 = 0;
  bool COMPRESS_AUDIO = false;
  std::string ORG;
  std::string LOCATIONS;
  bool XREF2 = false;
  std::string XREF2_USE;
  std::string XREF2_DETERMINE;
  std::string XREF2_TABLE;
  int LOCATION_LEN = 10;
  int DEPT_LEN = 15;
  bool ALLOW_SKIP = false;
  int FASTFWD = 3;
  int REWIND = 3;
  int SILENCE = 5;
  int USER1_LEN = 10;
  bool TWOSECONDPAUSE = false;

  bool operator==(const PartRecord&) const = default;
};

struct WorkRecord {
  bool InUse = false;
  int CODE = 0;
  FixedText<25> DESC;
  int PARTNO = 0;
  FixedText<8> DEPT;
  FixedText<8> TRANSFORM;
  FixedText<1> SUBJFIELD;
  int SUBJLEN = 0;
  bool MULTISUBJ = false;
  bool VERIFYSUBJ = false;
  bool BARCODE = false;
  bool CHG_SUBJ = false;
  bool PLAY_JOB = true;
  int TRIM = 0;
  int TRIM_LEN = 0;
  FixedText<9> JOB_INFO;
  int DEF_PRIORITY = 2;
  double TTGOAL = 0;
  std::string SITEID;
  std::string VALID_LOCATIONS;
  int W_PROMPT_1 = 0;
  int W_PROMPT_2 = 0;
  int W_PROMPT_3 = 0;

  bool operator==(const WorkRecord&) const = default;
};

struct PortRec {
  bool InUse = false;
  bool ENABLED = false;
  FixedText<20> DESC;
  int PARTNO = 0;
  int WORKTYPE = 0;
  int MODE = 0;  // 0 dictate, 1 transcribe, 4 listen, other: the caller chooses
  int LISTEN = 0;
  std::string DICT_CMD_NAME;
  std::string LISTEN_CMD_NAME;
  std::string TRANS_CMD_NAME;
  bool DIRECT = false;
  std::string AUTHOR_ID;
  std::string MATCH;
  bool TWO_SECOND_PAUSE = false;
  int AUTHORLENPORT = 8;
  int PASSLENPORT = 10;

  bool operator==(const PortRec&) const = default;
};

struct ImportRecord {
  bool InUse = false;
  FixedText<25> DESC;
  int PARTNO = 0;
  FixedText<80> PATH;
  int FILE_FORMAT = 1;
  bool DirectoryOK = true;  // run time only, never saved
  bool DO_EXPORT = false;
  bool ENABLED = false;
  bool Problem = false;  // run time only, never saved
  int Dwell = 0;         // run time only, never saved
  int WORK_FIELD = 0;
  int SUBJECT_FIELD = 0;
  int AUTHOR_FIELD = 0;
  int AUTHOR_TIME_FIELD = 0;
  bool XREF = false;
  std::string XREF_USE;
  std::string XREF_DETERMINE;
  std::string XREF_TABLE;
  int LOCATION_FIELD = 0;
  int WORKTYPE = 0;
  int MIN_FILE_SIZE = 0;

  bool operator==(const ImportRecord&) const = default;
};

struct ExportRecord {
  bool InUse = false;
  FixedText<25> DESC;
  int PARTNO = -3;  // -3: every partition
  FixedText<80> PATH;
  int FILE_FORMAT = 1;
  int WAV_FORMAT = 256;
  bool ARCHIVE = false;
  bool ENABLED = false;
  bool PRIOR_0 = true;
  bool PRIOR_1 = true;
  bool PRIOR_2 = true;
  std::array<int, 41> X_WORKTYPES = UnusedList<41>();
  std::array<int, 41> X_AUTHORS = UnusedList<41>();
  std::array<int, 31> X_LOCATIONS = UnusedList<31>();
  std::array<int, 31> X_DEPTS = UnusedList<31>();
  bool INC_AUTHOR = false;
  bool EXC_AUTHOR = false;
  bool INC_WORKTYPE = false;
  bool EXC_WORKTYPE = false;
  bool INC_LOCATIONS = false;
  bool INC_DEPTS = false;
  std::string PORT;

  bool operator==(const ExportRecord&) const = default;
};

struct WorkPoolRec {
  bool InUse = false;
  FixedText<35> DESC;
  bool AUTO_INCLUDE = false;
  // One jobs-table filter text per level, derived from the items; never saved.
  std::array<std::string, kWorkPoolLevels> Filters;

  bool operator==(const WorkPoolRec&) const = default;
};

struct ItemRec {
  bool InUse = false;
  int WORKPOOL = -1;
  int PARTNO = -2;  // only values above 0 filter
  int LEVEL = -1;
  bool USE_DEPT = false;
  std::array<int, 16> WP_DEPTS = UnusedList<16>();
  bool USE_WORKTYPE = false;
  std::array<int, 16> WP_WORKTYPES = UnusedList<16>();
  bool USE_AUTHOR = false;
  std::array<int, 16> WP_AUTHORS = UnusedList<16>();
  bool USE_PRIORITY = false;
  FixedText<2> PRIORITY_COMP;
  int PRIORITY = 0;  // kept across InitDefaults
  bool USE_TIME = false;
  FixedText<2> TIME_COMP;
  int TIME = 0;  // hours before now; kept across InitDefaults
  bool USE_LOCATION = false;
  std::array<int, 21> LOCATION = UnusedList<21>();
  std::string ORG;
  bool USE_ORG = false;

  bool operator==(const ItemRec&) const = default;
};

struct PBXRecord {
  std::string DISPLAY_NAME;
  std::string USER_NAME;
  bool ENABLED = false;
  std::string DOMAIN;
  std::string PROXY;
  std::string PASSWORD;  // scrambled (ScrambleString)
  std::string AUTHORIZATION;
  int EXPIRE = 0;
  bool REGISTER = false;
  bool InUse = false;

  bool operator==(const PBXRecord&) const = default;
};

}  // namespace dk6
