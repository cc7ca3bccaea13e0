// Change records: one-line files in the home folder's Changes folder whose
// names say what changed. A record is created once and never rewritten while
// it exists, so many changes before the next journal pass leave one record
// holding the time of the first. Its line is "MM/DD/YYYY hh:mm:ss" + CR LF.
//
//   a job       Changes/<job>.chg
//   a patient   Changes/P<partition>_<patient key>.cmp
//   an order    Changes/N<partition>_<order number>.cmp
//
// The partition has at least two digits; patient keys and order numbers come
// from outside files and pass through SafeNamePart. The writers never raise:
// the result is "OK" or an error text naming the routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

void CreateChangeRecord(const std::string& home, int32_t job, std::string& result);
void CreatePatientChangeRecord(const std::string& home, std::string_view patient_key, int32_t partition,
                               std::string& result);
void CreateOrderNoChangeRecord(const std::string& home, std::string_view order_no, int32_t partition,
                               std::string& result);

}  // namespace dk6
