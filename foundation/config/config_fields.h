// The file layout of every record: element tags in the order they are
// written, each with the value the loader stores when the element is missing
// or empty. One list per record serves both directions, so the reader and the
// writer can never disagree on a tag; the Io type either reads the fields
// from an element text or appends them to the file text.
//
// Io provides Int, Bool, Text, Float and List(tag, field, written, rule); the
// record type R is the record or a const record.
#pragma once

#include "foundation/config/system_model.h"

namespace dk6 {

// Which list entries are written.
enum class ListRule { kAboveZero, kZeroOrMore };

template <class Io, class R>
void SystemFields(Io& io, R& s, int silence) {
  io.Text("TIMESTAMP", s.TIMESTAMP, "");
  io.Bool("VOXACTIVATE", s.VOXACTIVATE, false);
  io.Bool("REQUIRE_POUND", s.REQUIRE_POUND, true);
  io.Int("PARTNOLEN", s.PARTNOLEN, 1);
  io.Int("WTLEN", s.WTLEN, 1);
  io.Int("SUBJLEN", s.SUBJLEN, 6);
  io.Int("TRANSLEN", s.TRANSLEN, 3);
  io.Int("AUTHORLEN", s.AUTHORLEN, 6);
  io.Int("PASSLEN", s.PASSLEN, 10);
  io.Int("SILENCE", s.SILENCE, 5);
  io.Int("FASTFWD", s.FASTFWD, 10);
  io.Int("REWIND", s.REWIND, 10);
  io.Int("RETREAT", s.RETREAT, 3);
  io.Int("TONETABLE", s.TONETABLE, 0);
  io.Text("TRANSITE", s.TRANSITE, "");
  io.Bool("DELETE_JOB_RECORDS", s.DELETE_JOB_RECORDS, false);
  io.Int("PURGE_DAYS", s.PURGE_DAYS, 31);
  io.Text("DICTATE_CMD_NAME", s.DICTATE_CMD_NAME, "");
  io.Text("TRANSCRIBE_CMD_NAME", s.TRANSCRIBE_CMD_NAME, "");
  io.Text("TRANS_BEGIN", s.TRANS_BEGIN, "");
  io.Text("TRANS_BEGIN_PATH", s.TRANS_BEGIN_PATH, "");
  io.Text("LISTEN_CMD_NAME", s.LISTEN_CMD_NAME, "");
  io.Bool("GLOBAL_AUTHORS", s.GLOBAL_AUTHORS, false);
  io.Bool("USE_PATIENTID", s.USE_PATIENTID, false);
  io.Int("IMPORT_PURGE_DAYS", s.IMPORT_PURGE_DAYS, 90);
  io.Bool("PURGE_EXPORTED", s.PURGE_EXPORTED, false);
  io.Bool("CREATE_CSV", s.CREATE_CSV, false);
  io.Bool("RETURN_WAITING", s.RETURN_WAITING, true);
  io.Bool("USE_D_END_DT", s.USE_D_END_DT, true);
  io.Bool("IN_PROGRESS", s.IN_PROGRESS, false);
  io.Bool("WELCOME", s.WELCOME, false);
  io.Int("JOB_DELETE_DAYS", s.JOB_DELETE_DAYS, 732);
  io.Int("NETWORK_BACKUP_DAYS", s.NETWORK_BACKUP_DAYS, 15);
  io.Int("JOB_DATA", s.JOB_DATA, 90);
  io.Text("PURGING_DAYS", s.PURGING_DAYS, "None");
  io.Int("DAYS_TO_KEEP_MPI_DATA", s.DAYS_TO_KEEP_MPI_DATA, 10);
  io.Int("DAYS_TO_KEEP_MPI_RECORDS", s.DAYS_TO_KEEP_MPI_RECORDS, 90);
  io.Int("INPUT_GAIN", s.INPUT_GAIN, 2);
  io.Bool("ANY_WORKTYPE", s.ANY_WORKTYPE, false);
  io.Int("CHANNEL_NO_AUDIO_ERROR", s.CHANNEL_NO_AUDIO_ERROR, silence);
  io.Int("CHANNEL_NO_AUDIO_WARNING", s.CHANNEL_NO_AUDIO_WARNING, 10);
  io.Int("MAX_FATAL_ERRORS", s.MAX_FATAL_ERRORS, 5);
}

// The keys of the INI section Main, in the order they are written.
template <class Io, class R>
void IniFields(Io& io, R& s, int silence) {
  io.Int("GT_LOG_LEVEL", s.GT_LOG_LEVEL, 4);
  io.Bool("LOCAL_NAT_ADDRESS", s.LOCAL_NAT_ADDRESS, true);
  io.Bool("MAX_JITTER_BUFFERS", s.MAX_JITTER_BUFFERS, false);
  io.Int("MIN_DTMF_MS", s.MIN_DTMF_MS, 80);
  io.Bool("NETWORK_BACKUP", s.NETWORK_BACKUP, false);
  io.Text("NETWORK_BACKUP_PATH", s.NETWORK_BACKUP_PATH, "");
  io.Int("RTP_END", s.RTP_END, 0);
  io.Int("RTP_START", s.RTP_START, 0);
  io.Int("RTP_INACTIVITY", s.RTP_INACTIVITY, silence * 60);
  io.Int("SIP_AUDIO_CODEC1", s.SIP_AUDIO_CODEC1, 0);
  io.Int("SIP_AUDIO_CODEC2", s.SIP_AUDIO_CODEC2, 8);
  io.Int("SIP_AUDIO_CODEC3", s.SIP_AUDIO_CODEC3, 3);
  io.Text("SIP_ADDRESS", s.SIP_ADDRESS, "");
  io.Int("DTMF_METHOD", s.DTMF_METHOD, 2);
  io.Int("SIP_INTERNAL_PORT", s.SIP_INTERNAL_PORT, 8714);
  io.Int("SIP_PORT", s.SIP_PORT, 5060);
  io.Text("STUN_ADDRESS", s.STUN_ADDRESS, kDefaultStunAddress);
  io.Text("WAN_ADDRESS", s.WAN_ADDRESS, "");
  io.Bool("USE_STUN", s.USE_STUN, false);
  io.Bool("SLAVE_DICTALON", s.SLAVE_DICTALON, false);
  io.Bool("MASTER_DICTALON", s.MASTER_DICTALON, false);
  io.Text("MASTER_PATH", s.MASTER_PATH, "");
  io.WriteOnlyText("MACHINE_NAME", s.MACHINE_NAME);
}

// After the slot element NO.
template <class Io, class R>
void PartitionFields(Io& io, R& r) {
  io.Text("DESC", r.DESC, "UNKNOWN");
  io.Text("TRANSSITE", r.TRANSSITE, "");
  io.Int("AUTHORLEN", r.AUTHORLEN, 0);
  io.Int("PASSLEN", r.PASSLEN, 10);
  io.Int("SUBJLEN", r.SUBJLEN, 0);
  io.Int("WTLEN", r.WTLEN, 1);
  io.Int("DEF_WORKTYPE", r.DEF_WORKTYPE, -1);
  io.Text("COMMAND_NAME", r.COMMAND_NAME, "");
  io.Bool("USE_MPI", r.USE_MPI, false);
  io.Bool("USE_ORDER", r.USE_ORDER, false);
  io.Bool("CREATE_DCF", r.CREATE_DCF, false);
  io.Bool("ALLOW_INVALID", r.ALLOW_INVALID, false);
  io.Text("PIF_PATH", r.PIF_PATH, "");
  io.Text("DCF_PATH", r.DCF_PATH, "");
  io.Text("PIF_EXT", r.PIF_EXT, "");
  io.Int("MPI_PART_NO", r.MPI_PART_NO, 0);
  io.Bool("LIMIT_AUTHOR", r.LIMIT_AUTHOR, true);
  io.Bool("USE_BONG", r.USE_BONG, true);
  io.Bool("PROMPT_USER", r.PROMPT_USER, true);
  io.Text("JOB_INFO", r.JOB_INFO, "");
  io.Int("ON_INVALID", r.ON_INVALID, 0);
  io.Int("TRIM_LENGTH", r.TRIM_LENGTH, 0);
  io.Int("PAT_LEN", r.PAT_LEN, 0);
  io.Int("MIN_SUBJ", r.MIN_SUBJ, 0);
  io.Int("PROGRESS_MAX", r.PROGRESS_MAX, 0);
  io.Bool("CSV_FILE", r.CSV_FILE, true);
  io.Text("CSV_FOLDER", r.CSV_FOLDER, "");
  io.Bool("PROMPT_WELCOME", r.PROMPT_WELCOME, false);
  io.Bool("ATTENDING_VERIFY", r.ATTENDING_VERIFY, false);
  io.Text("LISTEN_COMMAND", r.LISTEN_COMMAND, "");
  io.Int("RECORD_FMT", r.RECORD_FMT, 0);
  io.Bool("REQ_POUND", r.REQ_POUND, true);
  io.Int("P_PROMPT_1", r.P_PROMPT_1, 0);
  io.Int("P_PROMPT_2", r.P_PROMPT_2, 0);
  io.Int("P_PROMPT_3", r.P_PROMPT_3, 0);
  io.Bool("COMPRESS_AUDIO", r.COMPRESS_AUDIO, false);
  io.Text("ORG", r.ORG, "");
  io.Text("LOCATIONS", r.LOCATIONS, "");
  io.Bool("XREF2", r.XREF2, false);
  io.Text("XREF2_USE", r.XREF2_USE, "");
  io.Text("XREF2_DETERMINE", r.XREF2_DETERMINE, "");
  io.Text("XREF2_TABLE", r.XREF2_TABLE, "");
  io.Int("LOCATION_LEN", r.LOCATION_LEN, 8);
  io.Int("DEPT_LEN", r.DEPT_LEN, 8);
  io.Bool("ALLOW_SKIP", r.ALLOW_SKIP, false);
  io.Int("FASTFWD", r.FASTFWD, 0);
  io.Int("REWIND", r.REWIND, 0);
  io.Int("SILENCE", r.SILENCE, 5);
  io.Int("USER1_LEN", r.USER1_LEN, 10);
  io.Bool("TWOSECONDPAUSE", r.TWOSECONDPAUSE, false);
}

template <class Io, class R>
void WorkTypeFields(Io& io, R& r) {
  io.Int("CODE", r.CODE, 0);
  io.Text("DESC", r.DESC, "UNKNOWN");
  io.Int("PARTNO", r.PARTNO, 0);
  io.Text("TRANSFORM", r.TRANSFORM, "");
  io.Text("SUBJFIELD", r.SUBJFIELD, "?");
  io.Int("SUBJLEN", r.SUBJLEN, 0);
  io.Bool("MULTISUBJ", r.MULTISUBJ, false);
  io.Text("DEPT", r.DEPT, "");
  io.Bool("VERIFYSUBJ", r.VERIFYSUBJ, false);
  io.Bool("BARCODE", r.BARCODE, false);
  io.Bool("CHG_SUBJ", r.CHG_SUBJ, false);
  io.Int("TRIM", r.TRIM, 0);
  io.Int("TRIM_LEN", r.TRIM_LEN, 0);
  io.Bool("PLAY_JOB", r.PLAY_JOB, true);
  io.Text("JOB_INFO", r.JOB_INFO, "");
  io.Int("DEF_PRIORITY", r.DEF_PRIORITY, 2);
  io.Float("TTGOAL", r.TTGOAL, 0.0);
  io.Text("SITEID", r.SITEID, "");
  io.Text("VALID_LOCATIONS", r.VALID_LOCATIONS, "");
  io.Int("W_PROMPT_1", r.W_PROMPT_1, 0);
  io.Int("W_PROMPT_2", r.W_PROMPT_2, 0);
  io.Int("W_PROMPT_3", r.W_PROMPT_3, 0);
}

// After the slot element NO.
template <class Io, class R>
void PortFields(Io& io, R& r) {
  io.Int("PARTNO", r.PARTNO, 0);
  io.Int("WORKTYPE", r.WORKTYPE, 0);
  io.Bool("ENABLED", r.ENABLED, false);
  io.Text("DESC", r.DESC, "");
  io.Int("MODE", r.MODE, 0);
  io.Int("LISTEN", r.LISTEN, 0);
  io.Text("DICT_CMD_NAME", r.DICT_CMD_NAME, "");
  io.Text("LISTEN_CMD_NAME", r.LISTEN_CMD_NAME, "");
  io.Text("TRANS_CMD_NAME", r.TRANS_CMD_NAME, "");
  io.Bool("DIRECT", r.DIRECT, false);
  io.Text("AUTHOR_ID", r.AUTHOR_ID, "");
  io.Text("MATCH", r.MATCH, "Accept All Calls");
  io.Bool("TWO_SECOND_PAUSE", r.TWO_SECOND_PAUSE, false);
  io.Int("AUTHORLENPORT", r.AUTHORLENPORT, 8);
  io.Int("PASSLENPORT", r.PASSLENPORT, 10);
}

template <class Io, class R>
void ImportFields(Io& io, R& r) {
  io.Int("PARTNO", r.PARTNO, 0);
  io.Text("DESC", r.DESC, "UNKNOWN");
  io.Text("PATH", r.PATH, "");
  io.Int("FILE_FORMAT", r.FILE_FORMAT, 1);
  io.Bool("DO_EXPORT", r.DO_EXPORT, false);
  io.Bool("ENABLED", r.ENABLED, true);
  io.Int("WORK_FIELD", r.WORK_FIELD, 0);
  io.Int("SUBJECT_FIELD", r.SUBJECT_FIELD, 0);
  io.Int("AUTHOR_FIELD", r.AUTHOR_FIELD, 0);
  io.Int("AUTHOR_TIME_FIELD", r.AUTHOR_TIME_FIELD, 0);
  io.Bool("XREF", r.XREF, false);
  io.Text("XREF_USE", r.XREF_USE, "");
  io.Text("XREF_DETERMINE", r.XREF_DETERMINE, "");
  io.Text("XREF_TABLE", r.XREF_TABLE, "");
  io.Int("LOCATION_FIELD", r.LOCATION_FIELD, 0);
  io.Int("WORKTYPE", r.WORKTYPE, 0);
  io.Int("MIN_FILE_SIZE", r.MIN_FILE_SIZE, 0);
}

template <class Io, class R>
void ExportFields(Io& io, R& r) {
  io.Int("PARTNO", r.PARTNO, -3);
  io.Text("DESC", r.DESC, "UNKNOWN");
  io.Text("PATH", r.PATH, "");
  io.Int("FILE_FORMAT", r.FILE_FORMAT, 1);
  io.Int("WAV_FORMAT", r.WAV_FORMAT, 256);
  io.Bool("ARCHIVE", r.ARCHIVE, false);
  io.Bool("ENABLED", r.ENABLED, true);
  io.Bool("INC_AUTHOR", r.INC_AUTHOR, false);
  io.Bool("EXC_AUTHOR", r.EXC_AUTHOR, false);
  io.Bool("INC_WORKTYPE", r.INC_WORKTYPE, false);
  io.Bool("EXC_WORKTYPE", r.EXC_WORKTYPE, false);
  io.Bool("PRIOR_0", r.PRIOR_0, true);
  io.Bool("PRIOR_1", r.PRIOR_1, true);
  io.Bool("PRIOR_2", r.PRIOR_2, true);
  io.Bool("INC_LOCATIONS", r.INC_LOCATIONS, false);
  io.Bool("INC_DEPTS", r.INC_DEPTS, false);
  io.Text("PORT", r.PORT, "");
  io.List("X_AUTHORS", r.X_AUTHORS, r.INC_AUTHOR || r.EXC_AUTHOR, ListRule::kAboveZero);
  io.List("X_WORKTYPES", r.X_WORKTYPES, r.INC_WORKTYPE || r.EXC_WORKTYPE, ListRule::kAboveZero);
  io.List("X_LOCATIONS", r.X_LOCATIONS, r.INC_LOCATIONS, ListRule::kZeroOrMore);
  io.List("X_DEPTS", r.X_DEPTS, r.INC_DEPTS, ListRule::kZeroOrMore);
}

// After the slot element CODE.
template <class Io, class R>
void WorkPoolFields(Io& io, R& r) {
  io.Text("DESC", r.DESC, "???");
  io.Bool("AUTO_INCLUDE", r.AUTO_INCLUDE, true);
}

template <class Io, class R>
void WorkPoolItemFields(Io& io, R& r) {
  io.Int("WORKPOOL", r.WORKPOOL, -1);
  io.Int("LEVEL", r.LEVEL, -1);
  io.Int("PARTNO", r.PARTNO, -2);
  io.Bool("USE_DEPT", r.USE_DEPT, false);
  io.Bool("USE_AUTHOR", r.USE_AUTHOR, false);
  io.Bool("USE_WORKTYPE", r.USE_WORKTYPE, false);
  io.Bool("USE_PRIORITY", r.USE_PRIORITY, false);
  io.Text("PRIORITY_COMP", r.PRIORITY_COMP, "");
  io.Int("PRIORITY", r.PRIORITY, 2);
  io.Bool("USE_TIME", r.USE_TIME, false);
  io.Text("TIME_COMP", r.TIME_COMP, "");
  io.Int("TIME", r.TIME, 2);
  io.Bool("USE_LOCATION", r.USE_LOCATION, false);
  io.Bool("USE_ORG", r.USE_ORG, false);
  io.Text("ORG", r.ORG, "");
  io.List("WP_DEPTS", r.WP_DEPTS, r.USE_DEPT, ListRule::kAboveZero);
  io.List("WP_AUTHORS", r.WP_AUTHORS, r.USE_AUTHOR, ListRule::kAboveZero);
  io.List("WP_WORKTYPES", r.WP_WORKTYPES, r.USE_WORKTYPE, ListRule::kAboveZero);
  io.List("LOCATION", r.LOCATION, r.USE_LOCATION, ListRule::kAboveZero);
}

template <class Io, class R>
void PBXFields(Io& io, R& r) {
  io.Text("DISPLAY_NAME", r.DISPLAY_NAME, "");
  io.Text("USER_NAME", r.USER_NAME, "");
  io.Bool("ENABLED", r.ENABLED, false);
  io.Text("PROXY", r.PROXY, "");
  io.Text("DOMAIN", r.DOMAIN, "");
  io.Text("AUTHORIZATION", r.AUTHORIZATION, "");
  io.Text("PASSWORD", r.PASSWORD, "");
  io.Int("EXPIRE", r.EXPIRE, 0);
  io.Bool("REGISTER", r.REGISTER, false);
}

}  // namespace dk6
