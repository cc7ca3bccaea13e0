#include <mutex>
#include <utility>

#include "foundation/config/system_model.h"

namespace dk6 {
namespace {

// Reached through a function so that a model built during static
// initialisation finds it constructed.
struct SilenceProvider {
  std::mutex mutex;
  std::function<int()> function;
};

SilenceProvider& TheSilenceProvider() {
  static SilenceProvider provider;
  return provider;
}

}  // namespace

void SetSilenceTimeoutProvider(std::function<int()> provider) {
  SilenceProvider& current = TheSilenceProvider();
  std::lock_guard lock(current.mutex);
  current.function = std::move(provider);
}

int CurrentSilenceTimeout() {
  SilenceProvider& current = TheSilenceProvider();
  std::function<int()> provider;
  {
    std::lock_guard lock(current.mutex);
    provider = current.function;
  }
  // Called outside the lock: the provider may read other shared state.
  return provider ? provider() : 5;
}

std::string DTMFMethodName(int method) {
  switch (method) {
    case 0: return "DTMF IN AUDIO";
    case 1: return "DTMF IN SIP INFO";
    case 2: return "DTMF IN RTP";
    default: return "Unknown DTMF Method[" + std::to_string(method) + "]";
  }
}

TSystem::TSystem() { InitDefaults(); }

void TSystem::InitDefaults() {
  std::string timestamp = std::move(TIMESTAMP);
  TDateTime save_time = SaveTime;
  static_cast<TSystemSettings&>(*this) = TSystemSettings{};
  TIMESTAMP = std::move(timestamp);
  SaveTime = save_time;
  CHANNEL_NO_AUDIO_ERROR = CurrentSilenceTimeout();

  for (PartRecord& r : Partitions) r = PartRecord{};
  for (WorkRecord& r : WorkTypes) r = WorkRecord{};
  for (ImportRecord& r : Imports) r = ImportRecord{};
  for (ExportRecord& r : Exports) r = ExportRecord{};
  for (PortRec& r : Ports) r = PortRec{};
  for (WorkPoolRec& r : WorkPools) r = WorkPoolRec{};
  for (ItemRec& r : WorkPoolItems) {
    int priority = r.PRIORITY;
    int time = r.TIME;
    r = ItemRec{};
    r.PRIORITY = priority;
    r.TIME = time;
  }
  for (PBXRecord& r : PBXs) r = PBXRecord{};
}

}  // namespace dk6
