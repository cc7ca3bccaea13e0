#include "foundation/audio/acm_errors.h"

namespace dk6 {
namespace {

std::string_view CodeText(int code) {
  switch (code) {
    case 5: return " The specified handle is invalid.";
    case 6: return " A suitable driver is not available to provide valid format selections.";
    case 7: return " The system is unable to allocate resources.";
    case 10: return " At least one flag is invalid.";
    case 11: return " At least one parameter is invalid.";
    case 512: return " The requested operation cannot be performed.";
    case 513: return " The conversion stream is already in use.";
    case 514: return " Cannot perform this action on a header that has not been prepared.";
    default: return {};
  }
}

}  // namespace

std::string ACMErrorText(std::string_view step, int code) {
  const std::string_view text = CodeText(code);
  if (!text.empty()) return std::string(step) + std::string(text);
  return std::string(step) + " raised an unknown error (code #" + std::to_string(code) + ")";
}

void RaiseACMError(std::string_view step, int code) {
  if (code != 0) throw EACMConvertor(ACMErrorText(step, code));
}

void RaiseLastError(std::string_view step, int error) {
  throw EACMConvertor(std::string(step) + " Error: " + std::to_string(error));
}

}  // namespace dk6
