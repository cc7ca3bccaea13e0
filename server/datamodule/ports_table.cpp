// Copies one channel's status into its row of the channels table when the
// channel reported a change since the last copy.
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/tables/table_base.h"
#include "foundation/util/text.h"
#include "server/datamodule/data_module.h"

namespace dk6 {

namespace {

// The channels table stores the author ID as a number of six digits. An ID
// that is no number or does not fit (author IDs run to twelve digits) is
// stored as 0 instead of failing the whole row.
int32_t StoredAuthorID(std::string_view author_id) {
  constexpr int32_t kLargest = 999'999;
  const std::string_view digits = TrimView(author_id);
  if (digits.empty()) return 0;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > kLargest) return 0;
  }
  return value;
}

}  // namespace

void TDataModule1::UpdatePortsTable(int channel) {
  if (channel < 0 || channel > MaxChannel || channel >= kChannelSlots) return;
  const auto slot = static_cast<size_t>(channel);
  ChannelStatusRec status;
  try {
    std::lock_guard lock(StatusLock);
    status = ChannelStatusTable[slot];
  } catch (const std::exception&) {
    return;
  }
  if (status.ChangeCount == LastPortChange[slot]) return;
  // Taken before the write: a failed write waits for the channel's next change.
  LastPortChange[slot] = status.ChangeCount;

  try {
    if (!ChannelsTable) throw std::logic_error("ChannelsTable is not open");
    TZqaAdsTable& table = *ChannelsTable;
    if (table.SeekExact(std::to_string(channel))) {
      table.Edit();
    } else {
      table.Append();
      table.FieldByName("Chan").SetAsInteger(channel);
    }
    table.FieldByName("Port").SetAsInteger(status.Port);
    table.FieldByName("status").SetAsInteger(status.Status);
    table.FieldByName("Text").SetAsString(status.Text);
    table.FieldByName("AuthorID").SetAsInteger(StoredAuthorID(status.AuthorID));
    table.FieldByName("Author").SetAsString(status.Author.empty() ? status.AuthorID : status.Author);
    table.FieldByName("SubjectID").SetAsString(status.SubjectID);
    table.FieldByName("SiteID").SetAsString(status.SiteID);
    table.FieldByName("PartNo").SetAsInteger(status.PartNo);
    table.FieldByName("BeginTM").SetAsString(status.BeginTM);
    table.FieldByName("JobID").SetAsString(status.JobID < 1 ? std::string() : std::to_string(status.JobID));
    table.FieldByName("Answered").SetAsInteger(status.Answered);
    table.FieldByName("Caller").SetAsString(status.Caller);
    table.FieldByName("Callee").SetAsString(status.Callee);
    table.FieldByName("DestAddr").SetAsString(status.DestAddr);
    table.FieldByName("ViaAddr").SetAsString(status.ViaAddr);
    table.FieldByName("FromIP").SetAsString(status.FromIP);
    table.Post();
  } catch (const std::exception& e) {
    // Left in edit mode, the failed record would be posted again at the next move.
    try {
      if (ChannelsTable) ChannelsTable->Cancel();
    } catch (const std::exception&) {
      // Nothing more to undo.
    }
    AddError("UpdatePortsTable-Channel:" + std::to_string(channel) + ":" + e.what());
  }
}

}  // namespace dk6
