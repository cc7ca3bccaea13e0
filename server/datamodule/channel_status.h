// The status each telephone channel publishes for the channels table, and
// the fixed sizes of the per-channel tables.
#pragma once

#include <cstdint>
#include <string>

namespace dk6 {

// Channel indexes 0..100; 100 is never a channel (the SIP thread's general
// log uses it), so the server runs channels 0..99.
inline constexpr int kChannelSlots = 101;
inline constexpr int kChannelCount = 100;
inline constexpr int kPCSessionSlots = 257;
inline constexpr int kSIPAccounts = 10;

// One channel's status, in the order of the channels-table columns that
// UpdatePortsTable fills. Texts keep the lengths of the stored fields.
struct ChannelStatusRec {
  std::string Text;       // up to 255
  std::string Author;     // up to 255
  std::string AuthorID;   // up to 9
  std::string SubjectID;  // up to 99
  std::string SiteID;     // up to 255
  int32_t JobID = 0;      // 0 = none
  int32_t Status = 0;
  std::string BeginTM;
  int32_t PartNo = 0;
  int32_t ChangeCount = 0;
  int32_t Answered = 0;
  int32_t Port = 0;
  std::string Caller;
  std::string Callee;
  std::string DestAddr;
  std::string ViaAddr;
  std::string FromIP;
};

}  // namespace dk6
