#include "foundation/config/system_model.h"
#include "foundation/util/text.h"

namespace dk6 {

// The partition getters stop below the last partition: partition 499 reads
// as unused there, while the loader, the saver and the scans over all
// partitions include it. Stored behaviour that callers depend on.
const PartRecord* TSystem::GetterPartition(int p) const {
  if (p < 1) p = 1;
  if (p >= kMaxPartition || !Partitions[p].InUse) return nullptr;
  return &Partitions[p];
}

const PartRecord* TSystem::UsedPartition(int p) const {
  if (p < 1 || p > kMaxPartition || !Partitions[p].InUse) return nullptr;
  return &Partitions[p];
}

std::string TSystem::GetPartitionTransSite(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->TRANSSITE : TRANSITE;
}

int TSystem::GetPartitionPatLen(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->PAT_LEN : 0;
}

int TSystem::GetPartitionAuthorLen(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->AUTHORLEN : 10;
}

int TSystem::GetPartitionSubjLen(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->SUBJLEN : 20;
}

int TSystem::GetPartitionWTLen(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->WTLEN : 3;
}

int TSystem::GetPartitionMinSubj(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->MIN_SUBJ : 0;
}

int TSystem::GetPartitionProgressMax(int p) const {
  const PartRecord* part = GetterPartition(p);
  return part ? part->PROGRESS_MAX : 0;
}

bool TSystem::PartitionPromptWelcome(int p) const {
  const PartRecord* part = p >= 1 ? GetterPartition(p) : nullptr;
  return part && part->PROMPT_WELCOME;
}

bool TSystem::PartitionAttendingVerify(int p) const {
  const PartRecord* part = p >= 1 ? GetterPartition(p) : nullptr;
  return part && part->ATTENDING_VERIFY;
}

bool TSystem::PartitionAllowSkip(int p) const {
  const PartRecord* part = p >= 1 ? GetterPartition(p) : nullptr;
  return part && part->ALLOW_SKIP;
}

std::string TSystem::GetPartitionOrg(int p) const {
  const PartRecord* part = p >= 1 ? GetterPartition(p) : nullptr;
  return part ? part->ORG : std::string();
}

template <class Pred>
int TSystem::LowestPartition(Pred pred) const {
  for (int p = 1; p <= kMaxPartition; ++p) {
    if (Partitions[p].InUse && pred(Partitions[p])) return p;
  }
  return 0;
}

bool TSystem::AnyPartitionUsesMPI() const {
  return LowestPartition([](const PartRecord& part) { return part.USE_MPI; }) != 0;
}

bool TSystem::AnyPartitionCreatesDCF() const {
  return LowestPartition([](const PartRecord& part) { return part.CREATE_DCF; }) != 0;
}

int TSystem::FindPartitionByOrgSite(std::string_view org, std::string_view site) const {
  std::string_view want_org = TrimView(org);
  std::string_view want_site = TrimView(site);
  if (want_org.empty() || want_site.empty()) return 0;
  return LowestPartition([&](const PartRecord& part) {
    return TrimView(part.ORG) == want_org && TrimView(part.TRANSSITE) == want_site;
  });
}

int TSystem::FindPartitionByOrg(std::string_view org) const {
  std::string_view want = TrimView(org);
  if (want.empty()) return 0;
  return LowestPartition([&](const PartRecord& part) { return TrimView(part.ORG) == want; });
}

int TSystem::FindPartitionBySite(std::string_view site) const {
  std::string_view want = TrimView(site);
  if (want.empty()) return 0;
  return LowestPartition([&](const PartRecord& part) { return TrimView(part.TRANSSITE) == want; });
}

const WorkRecord* TSystem::FindWork(int p, int code) const {
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    const WorkRecord& work = WorkTypes[slot];
    if (work.InUse && work.PARTNO == p && work.CODE == code) return &work;
  }
  return nullptr;
}

bool TSystem::WorkTypeExists(int p, int code) const { return FindWork(p, code) != nullptr; }

bool TSystem::FindWorkType(int p, int code, WorkRecord& record) const {
  const WorkRecord* work = FindWork(p, code);
  if (work) record = *work;
  return work != nullptr;
}

double TSystem::GetWorkTypeTTGoal(int p, int code) const {
  const WorkRecord* work = FindWork(p, code);
  return work ? work->TTGOAL : 0.0;
}

std::string TSystem::GetWorkTypeSubjField(int p, int code) const {
  const WorkRecord* work = FindWork(p < 1 ? 1 : p, code);
  return work ? work->SUBJFIELD.str() : std::string();
}

std::string TSystem::GetWorkTypeTransform(int p, int code) const {
  const WorkRecord* work = FindWork(p < 1 ? 1 : p, code);
  return work ? work->TRANSFORM.str() : std::string();
}

std::string TSystem::GetWorkTypeDept(int p, int code) const {
  const WorkRecord* work = FindWork(p < 1 ? 1 : p, code);
  if (!work || TrimView(work->DEPT).empty()) return {};
  return work->DEPT.str();
}

std::string TSystem::GetWorkTypeSiteID(int p, int code) const {
  if (p < 1) p = 1;
  const WorkRecord* work = FindWork(p, code);
  return work ? work->SITEID : GetPartitionTransSite(p);
}

int TSystem::GetWorkTypeSubjLen(int p, int code) const {
  if (p < 1) p = 1;
  const WorkRecord* work = FindWork(p, code);
  return work ? work->SUBJLEN : GetPartitionSubjLen(p);
}

int TSystem::FindWorkTypeByDesc(int p, std::string_view text) const {
  if (text == "[Prompt User]") return -1;
  if (text == "[Use Default]") return 0;
  if (text == "[All]") return -3;
  if (text == "[Invalid WorkType]") return -2;
  std::string want = UpperText(text);
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    const WorkRecord& work = WorkTypes[slot];
    if (work.InUse && work.PARTNO == p && UpperText(work.DESC) == want) return work.CODE;
  }
  return -2;
}

int TSystem::WorkTypeFromTransform(int p, std::string_view text) const {
  std::string want = UpperText(TrimView(text));
  if (p < 1) p = 1;
  int fallback = 1;
  if (const PartRecord* part = GetterPartition(p)) fallback = part->DEF_WORKTYPE > 0 ? part->DEF_WORKTYPE : 1;
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    const WorkRecord& work = WorkTypes[slot];
    if (work.InUse && work.PARTNO == p && UpperText(work.TRANSFORM) == want) return work.CODE;
  }
  return fallback;
}

int TSystem::ValidWorkType(int p, int code) const {
  if ((PartitionAllowSkip(p) && code == 0) || (ANY_WORKTYPE && !WorkTypeExists(p, code))) {
    return FirstWorkType(p, code);
  }
  return code;
}

int TSystem::FirstWorkType(int p, int default_code) const {
  int lowest = 0;
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    const WorkRecord& work = WorkTypes[slot];
    if (work.InUse && work.PARTNO == p && work.CODE >= 1 && work.CODE <= kMaxWorkType &&
        (lowest == 0 || work.CODE < lowest)) {
      lowest = work.CODE;
    }
  }
  return lowest != 0 ? lowest : default_code;
}

int TSystem::GetPromptSetting(int p, int code, bool per_work_type, int n) const {
  if (per_work_type) {
    const WorkRecord* work = FindWork(p, ValidWorkType(p, code));
    if (!work) return 0;
    switch (n) {
      case 1: return work->W_PROMPT_1;
      case 2: return work->W_PROMPT_2;
      case 3: return work->W_PROMPT_3;
      default: return 0;
    }
  }
  const PartRecord* part = UsedPartition(p);
  if (!part) return 0;
  switch (n) {
    case 1: return part->P_PROMPT_1;
    case 2: return part->P_PROMPT_2;
    case 3: return part->P_PROMPT_3;
    default: return 0;
  }
}

int TSystem::AddWorkType(const WorkRecord& record) {
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    if (WorkTypes[slot].InUse) continue;
    WorkTypes[slot] = record;
    WorkTypes[slot].InUse = true;
    return 0;
  }
  return -1;
}

bool TSystem::UpdateWorkType(const WorkRecord& record) {
  for (int slot = 1; slot <= kMaxWorkType; ++slot) {
    WorkRecord& work = WorkTypes[slot];
    if (!work.InUse || work.CODE != record.CODE || work.PARTNO != record.PARTNO) continue;
    work.DESC = record.DESC;
    work.TRANSFORM = record.TRANSFORM;
    work.SITEID = record.SITEID;
    work.SUBJLEN = record.SUBJLEN;
    return true;
  }
  return false;
}

int TSystem::GetImportMinFileSize(int n) const {
  if (n < 0 || n >= static_cast<int>(kImportSlots) || !Imports[n].InUse) return 0;
  return Imports[n].MIN_FILE_SIZE;
}

}  // namespace dk6
