// foundation/config: the configuration both programs share.
//
//   system_model.h      TSystem: settings, record arrays, lookups, load/save
//   config_records.h    the fixed-size records and their slot counts
//   ini_file.h          a Windows-style INI file (DK6.INI)
//   work_pool_filter.h  the jobs-table filter texts of the work pools
//
// DB/DK6.XML holds the settings of the SYSTEM section and every record;
// DK6.INI beside it holds the SIP, RTP, STUN, DTMF, network-backup and
// master/slave settings. Every save writes both files, and a dated copy of
// both into the backup folder, each through a temporary file and a rename.
//
// TSystem is big (about 0.7 MB): allocate it on the heap. It has no lock; an
// owner that shares it between threads publishes a loaded model whole (see
// LoadSystemFile) instead of reloading the shared one in place.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/config/config_records.h"
#include "foundation/util/date_time.h"

namespace dk6 {

// The silence time-out (1..999) that two defaults derive from: the blank
// CHANNEL_NO_AUDIO_ERROR and the absent RTP_INACTIVITY (60 times it). The
// server installs its own provider at start; until then it is 5.
void SetSilenceTimeoutProvider(std::function<int()> provider);
int CurrentSilenceTimeout();

// "DTMF IN AUDIO" (0), "DTMF IN SIP INFO" (1), "DTMF IN RTP" (2), else
// "Unknown DTMF Method[" + n + "]".
std::string DTMFMethodName(int method);

// Public STUN host used when DK6.INI names none.
inline constexpr std::string_view kDefaultStunAddress = "stun.stunprotocol.org";

// The INI file beside a configuration file: the file name's ".XML" extension
// (any case) becomes ".INI"; a name without it gets ".INI" appended. The
// folder part is never changed.
std::string IniPathFor(std::string_view xml_path);

// The modification time of the file in nanoseconds since the epoch; -1 when
// it does not exist. Owners compare it with TSystem::FileAge to notice
// changes made by others.
int64_t FileAgeStamp(const std::string& path);

// Scalar settings, in the model's field order. Each member starts at its
// blank value.
struct TSystemSettings {
  TDateTime SaveTime = 0;  // time of the last SaveToXMLText
  bool Loaded = false;     // true after a complete parse
  bool VOXACTIVATE = false;
  bool REQUIRE_POUND = true;
  std::string TIMESTAMP;  // "MM/DD/YYYY hh:mm:ss" of the last save, never interpreted
  int PARTNOLEN = 1;
  int SILENCE = 5;
  int FASTFWD = 10;
  int REWIND = 10;
  int RETREAT = 3;
  int TONETABLE = 0;
  int AUTHORLEN = 10;
  int PASSLEN = 10;
  int SUBJLEN = 6;
  int TRANSLEN = 3;
  int WTLEN = 1;
  std::string TRANSITE;
  std::string StatusText = "NOT LOADED";  // result of the last load step
  std::string FileName;                   // configuration file last read
  bool DELETE_JOB_RECORDS = false;
  bool PURGE_EXPORTED = false;
  int PURGE_DAYS = 31;
  int IMPORT_PURGE_DAYS = 90;
  std::string DICTATE_CMD_NAME;
  std::string LISTEN_CMD_NAME;
  std::string TRANSCRIBE_CMD_NAME;
  std::string TRANS_BEGIN;  // "F", "D" or empty
  std::string TRANS_BEGIN_PATH;
  bool NETWORK_BACKUP = false;
  std::string NETWORK_BACKUP_PATH;
  int64_t FileAge = 0;  // FileAgeStamp of the file as it was read (taken before) or saved
  bool GLOBAL_AUTHORS = false;
  bool USE_PATIENTID = false;
  bool CREATE_CSV = false;
  bool RETURN_WAITING = true;
  bool USE_D_END_DT = true;
  bool IN_PROGRESS = false;
  bool WELCOME = false;
  int JOB_DELETE_DAYS = 732;
  int NETWORK_BACKUP_DAYS = 15;
  int JOB_DATA = 90;
  int DTMF_METHOD = 1;
  std::string PURGING_DAYS = "None";
  int DAYS_TO_KEEP_MPI_DATA = 10;
  int DAYS_TO_KEEP_MPI_RECORDS = 90;
  int SIP_PORT = 5060;
  std::string SIP_ADDRESS;
  int RTP_START = 17400;
  int RTP_END = 17800;
  int SIP_AUDIO_CODEC1 = 0;
  int SIP_AUDIO_CODEC2 = 8;
  int SIP_AUDIO_CODEC3 = 3;
  int MIN_DTMF_MS = 80;
  int GT_LOG_LEVEL = 4;
  int SIP_INTERNAL_PORT = 8714;
  int RTP_INACTIVITY = 600;
  bool LOCAL_NAT_ADDRESS = true;
  int INPUT_GAIN = 1;
  bool ANY_WORKTYPE = false;
  bool MAX_JITTER_BUFFERS = false;
  bool USE_STUN = true;
  std::string WAN_ADDRESS;
  std::string STUN_ADDRESS;
  int CHANNEL_NO_AUDIO_ERROR = 5;  // InitDefaults takes the silence time-out
  int CHANNEL_NO_AUDIO_WARNING = 30;
  bool SLAVE_DICTALON = false;
  bool MASTER_DICTALON = false;
  std::string MASTER_PATH;
  int MAX_FATAL_ERRORS = 5;
  std::string MACHINE_NAME;  // written to the INI, never read back

  bool operator==(const TSystemSettings&) const = default;
};

class TSystem : public TSystemSettings {
 public:
  using Clock = std::chrono::system_clock;

  // A blank model (InitDefaults).
  TSystem();

  std::array<PartRecord, kPartitionSlots> Partitions;  // slot = partition number
  std::array<WorkRecord, kWorkTypeSlots> WorkTypes;    // found by PARTNO + CODE
  std::array<ImportRecord, kImportSlots> Imports;
  std::array<ExportRecord, kExportSlots> Exports;
  std::array<PortRec, kPortSlots> Ports;               // slot = port number
  std::array<WorkPoolRec, kWorkPoolSlots> WorkPools;   // slot = pool number
  std::array<ItemRec, kWorkPoolItemSlots> WorkPoolItems;
  std::array<PBXRecord, kPBXSlots> PBXs;

  bool operator==(const TSystem&) const = default;

  // Every field and slot back to its blank value, except TIMESTAMP, SaveTime
  // and the items' PRIORITY and TIME.
  void InitDefaults();

  // ---- Lookups. p is a partition number, code a work-type number.
  // Partition getters look at partitions 1..498 only; p below 1 counts as 1.
  std::string GetPartitionTransSite(int p) const;  // else TRANSITE
  int GetPartitionPatLen(int p) const;              // else 0
  int GetPartitionAuthorLen(int p) const;           // else 10
  int GetPartitionSubjLen(int p) const;             // else 20
  int GetPartitionWTLen(int p) const;               // else 3
  int GetPartitionMinSubj(int p) const;             // else 0
  int GetPartitionProgressMax(int p) const;         // else 0
  // p in 1..498 and in use, else false / empty.
  bool PartitionPromptWelcome(int p) const;
  bool PartitionAttendingVerify(int p) const;
  bool PartitionAllowSkip(int p) const;
  std::string GetPartitionOrg(int p) const;
  // Over every partition 1..499 in use.
  bool AnyPartitionUsesMPI() const;
  bool AnyPartitionCreatesDCF() const;
  // The lowest partition 1..499 in use whose trimmed ORG / TRANSSITE equal the
  // trimmed texts (case-sensitive); 0 when none or when a text is blank.
  int FindPartitionByOrgSite(std::string_view org, std::string_view site) const;
  int FindPartitionByOrg(std::string_view org) const;
  int FindPartitionBySite(std::string_view site) const;

  // Work types are matched on PARTNO and CODE; the first slot in use wins.
  bool WorkTypeExists(int p, int code) const;
  bool FindWorkType(int p, int code, WorkRecord& record) const;
  double GetWorkTypeTTGoal(int p, int code) const;
  std::string GetWorkTypeSubjField(int p, int code) const;
  std::string GetWorkTypeTransform(int p, int code) const;
  std::string GetWorkTypeDept(int p, int code) const;    // empty when blank
  std::string GetWorkTypeSiteID(int p, int code) const;  // else the partition's site
  int GetWorkTypeSubjLen(int p, int code) const;         // else the partition's length
  // "[Prompt User]" -1, "[Use Default]" 0, "[All]" -3, "[Invalid WorkType]" -2;
  // else the CODE whose DESC matches ignoring case; -2 when none.
  int FindWorkTypeByDesc(int p, std::string_view text) const;
  int WorkTypeFromTransform(int p, std::string_view text) const;
  int ValidWorkType(int p, int code) const;
  int FirstWorkType(int p, int default_code) const;
  int GetPromptSetting(int p, int code, bool per_work_type, int n) const;
  // 0 when stored in the lowest free slot 1..999; -1 when every slot is used.
  int AddWorkType(const WorkRecord& record);
  // Replaces DESC, TRANSFORM, SITEID and SUBJLEN of the matching work type.
  bool UpdateWorkType(const WorkRecord& record);
  int GetImportMinFileSize(int n) const;

  // ---- The configuration file (DK6.XML) and the INI beside it.
  // Reads the file and, when it parses, the INI beside it. text receives the
  // file's lines joined without line ends. False with StatusText telling why.
  bool ReadXMLFile(const std::string& path, std::string& text);
  // The first element must be DICTALON and its first child SYSTEM.
  bool CheckRootTags(std::string_view text);
  // Fills the model from a configuration text (starting from blank values).
  // A failure leaves the sections read so far and Loaded false; use
  // ParseSystemText to keep a model whole instead.
  bool ParseXML(std::string_view text);
  // Section loaders: each takes the text left by the previous one.
  bool LoadSystemSection(std::string_view& text);
  bool LoadPartitions(std::string_view& text);
  bool LoadWorkTypes(std::string_view& text);
  bool LoadPorts(std::string_view& text);
  bool LoadImports(std::string_view& text);
  bool LoadExports(std::string_view& text);
  bool LoadWorkPools(std::string_view& text);
  bool LoadWorkPoolItems(std::string_view& text);
  bool LoadPBXs(std::string_view& text);
  // Reads section Main of the INI beside the XML file; keys missing from it
  // (or an unreadable file) take their defaults. Always true.
  bool LoadINI(const std::string& xml_path);

  // Builds the whole file text; SaveTime and TIMESTAMP become `now`. False,
  // with an empty text, when building failed.
  bool SaveToXMLText(std::string& text);
  bool SaveToXMLText(std::string& text, TDateTime now);
  // Writes section Main of the INI beside the XML file, keeping every other
  // section and key of it. Raises std::system_error when it cannot be written.
  void SaveINI(const std::string& xml_path) const;
  // Writes the configuration as backup folder/"C"yyyymmdd_hhmmss".XML" and as
  // configuration folder/file name, then the INI beside each. FileAge becomes
  // the new file's. Raises when a file cannot be written.
  void SaveWithBackup(const std::string& backup_folder, const std::string& config_folder,
                      const std::string& file_name);
  void SaveWithBackup(const std::string& backup_folder, const std::string& config_folder,
                      const std::string& file_name, TDateTime now);

  // Entry n (from 0) of a "^"-terminated list; -1 when missing or no number.
  static int GetCaretFieldInt(std::string_view text, int n);

  // ---- Work-pool filters. The time terms count back from `now`; consumers
  // pass the moment of their job fetch so an "N hours ago" item selects by
  // the fetch time, not by the time the configuration was loaded.
  void BuildWorkPoolFilters(Clock::time_point now = Clock::now());
  std::string WorkPoolLevelFilter(int pool, int level, Clock::time_point now = Clock::now()) const;
  static std::string WorkPoolItemFilter(const ItemRec& item, Clock::time_point now = Clock::now());

 private:
  const PartRecord* GetterPartition(int p) const;
  const PartRecord* UsedPartition(int p) const;
  const WorkRecord* FindWork(int p, int code) const;
  template <class Pred>
  int LowestPartition(Pred pred) const;
};

// Loading into a model of its own, so that an owner keeps its current model
// whole when the new file turns out bad: null on failure, with the reason in
// status (the StatusText of the failed load).
std::unique_ptr<TSystem> LoadSystemFile(const std::string& path, std::string& text, std::string& status);
std::unique_ptr<TSystem> ParseSystemText(std::string_view text, std::string& status);

}  // namespace dk6
