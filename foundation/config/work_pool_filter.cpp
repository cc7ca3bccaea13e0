#include "foundation/config/work_pool_filter.h"

#include <algorithm>
#include <cstdio>

#include "foundation/config/system_model.h"
#include "foundation/util/number_text.h"
#include "foundation/util/text.h"

namespace dk6 {
namespace {

// "N hours ago" is kept within a century so that the subtraction from the
// clock cannot overflow whatever a file says.
constexpr int kMaxHoursBack = 876000;

// Adds one condition: joined to the previous ones by " AND ".
void AddTerm(std::string& result, int& count, const std::string& term) {
  result = result.empty() ? term : result + " AND " + term;
  ++count;
}

// The terms of a list's entries above 0, joined by " OR " and put in
// parentheses when there are two or more; empty when there is none.
template <class List, class Term>
std::string ListTerms(const List& list, Term term) {
  std::string joined;
  int terms = 0;
  for (int value : list) {
    if (value <= 0) continue;
    joined = terms == 0 ? term(value) : joined + " OR " + term(value);
    ++terms;
  }
  return terms >= 2 ? "(" + joined + ")" : joined;
}

void AddListTerms(std::string& result, int& count, const std::string& terms) {
  if (!terms.empty()) AddTerm(result, count, terms);
}

std::string WithoutQuotes(std::string_view text) {
  std::string result(text);
  result.erase(std::remove(result.begin(), result.end(), '"'), result.end());
  return result;
}

}  // namespace

std::string_view PriorityOperator(std::string_view priority_comp) {
  static constexpr std::string_view kOperators[] = {"=", "<>", "<", "<=", ">", ">="};
  std::string_view op = TrimView(priority_comp);
  for (std::string_view known : kOperators) {
    if (op == known) return known;
  }
  return "<=";
}

std::string_view TimeOperator(std::string_view time_comp) {
  static constexpr std::string_view kOperators[] = {"<", "<=", ">", ">="};
  std::string_view op = TrimView(time_comp);
  for (std::string_view known : kOperators) {
    if (op == known) return known;
  }
  return "<=";
}

std::string WorkPoolTimeTerm(std::string_view time_comp, TDateTime cutoff) {
  std::string_view time_op = TimeOperator(time_comp);
  // Days before (or after) the cut-off's date qualify whatever their time,
  // so the date comparison is the strict form of the operator.
  std::string_view date_op = time_op.substr(0, 1);
  DateTimeParts t = DecodeDateTime(cutoff);
  char date[16];
  char time[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", t.year, t.month, t.day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  std::string d(date);
  return " ((DTOS(d_end_dt) " + std::string(date_op) + "  \"" + d + "\" ) OR ((DTOS(d_end_dt) = \"" + d +
         "\") AND (d_end_tm " + std::string(time_op) + " \"" + time + "\" )))";
}

std::string TSystem::WorkPoolItemFilter(const ItemRec& item, Clock::time_point now) {
  std::string result;
  int count = 0;
  if (item.PARTNO > 0) AddTerm(result, count, "(partno = " + IntToText(item.PARTNO) + ")");
  if (item.USE_DEPT) {
    AddListTerms(result, count,
                 ListTerms(item.WP_DEPTS, [](int v) { return "(dept = \"" + IntToText(v) + "\")"; }));
  }
  if (item.USE_WORKTYPE) {
    AddListTerms(result, count, ListTerms(item.WP_WORKTYPES, [](int v) { return "(wt = " + IntToText(v) + ")"; }));
  }
  if (item.USE_AUTHOR) {
    AddListTerms(result, count,
                 ListTerms(item.WP_AUTHORS, [](int v) { return "(author = \"" + IntToText(v) + "\")"; }));
  }
  if (item.USE_PRIORITY) {
    AddTerm(result, count,
            " (priority " + std::string(PriorityOperator(item.PRIORITY_COMP)) + " \"" + IntToText(item.PRIORITY) +
                "\")");
  }
  if (item.USE_TIME) {
    int hours = std::clamp(item.TIME, -kMaxHoursBack, kMaxHoursBack);
    TDateTime cutoff = ToDateTime(now - std::chrono::hours(hours));
    AddTerm(result, count, WorkPoolTimeTerm(item.TIME_COMP, cutoff));
  }
  if (item.USE_LOCATION) {
    AddListTerms(result, count, ListTerms(item.LOCATION, [](int v) { return "(loc=\"" + IntToText(v) + "\")"; }));
  }
  if (item.USE_ORG) AddTerm(result, count, " (org = \"" + WithoutQuotes(item.ORG) + "\")");
  return count > 1 ? "(" + result + ")" : result;
}

std::string TSystem::WorkPoolLevelFilter(int pool, int level, Clock::time_point now) const {
  std::string result;
  int joined = 0;
  for (const ItemRec& item : WorkPoolItems) {
    if (!item.InUse || item.WORKPOOL != pool || item.LEVEL != level) continue;
    std::string filter = WorkPoolItemFilter(item, now);
    // An item without conditions adds nothing rather than a dangling " OR ".
    if (filter.empty()) continue;
    result = joined == 0 ? std::move(filter) : result + " OR " + filter;
    ++joined;
  }
  return joined >= 2 ? "(" + result + ")" : result;
}

void TSystem::BuildWorkPoolFilters(Clock::time_point now) {
  for (int pool = 1; pool <= kMaxWorkPool; ++pool) {
    WorkPoolRec& record = WorkPools[pool];
    for (int level = 0; level < kWorkPoolLevels; ++level) {
      record.Filters[level] = record.InUse ? WorkPoolLevelFilter(pool, level, now) : std::string();
    }
  }
}

}  // namespace dk6
