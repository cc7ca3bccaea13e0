// The converter's exception and the texts of the codec layer's result codes.
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dk6 {

class EACMConvertor : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message for a non-zero result code of a conversion step: the step
// text followed by the code's text, e.g. "acmStreamOpen: A suitable driver
// is not available to provide valid format selections.".
std::string ACMErrorText(std::string_view step, int code);

// Raises EACMConvertor with ACMErrorText for a non-zero code; nothing for 0.
void RaiseACMError(std::string_view step, int code);

// Raises EACMConvertor with step + " Error: " + the error number.
[[noreturn]] void RaiseLastError(std::string_view step, int error = errno);

}  // namespace dk6
