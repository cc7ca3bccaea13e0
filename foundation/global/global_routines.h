// foundation/global: the routines that know the system's own conventions.
//
//   home_layout.h       the home folder above Bin, its DB and Backup folders,
//                       the machine name of a home folder on a network share
//   change_records.h    the one-line records in Changes that the change
//                       journal takes up (jobs, patients, orders)
//   job_memo.h          dated history lines in the jobs table's m1..m4
//   export_names.h      base names of exported job files
//   table_record_xml.h  a table row as XML and back
//   commands_xml.h      the outline check of the key-map file
//   digit_mask.h        one bit per telephone key
//   job_xref.h          job fields named by cross-reference rules
//   file_numbers.h      job numbers in file names such as J123.wav
//   text_fields.h       field readers of imported text formats
//   unix_time.h         local date and time <-> Unix seconds
//
// None of these routines keeps state; all may be called from any thread
// (a table passed in is used by one thread at a time).
#pragma once

#include "foundation/global/change_records.h"
#include "foundation/global/commands_xml.h"
#include "foundation/global/digit_mask.h"
#include "foundation/global/export_names.h"
#include "foundation/global/file_numbers.h"
#include "foundation/global/home_layout.h"
#include "foundation/global/job_memo.h"
#include "foundation/global/job_xref.h"
#include "foundation/global/table_record_xml.h"
#include "foundation/global/text_fields.h"
#include "foundation/global/unix_time.h"
