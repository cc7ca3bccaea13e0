#include "foundation/util/number_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "foundation/util/text.h"

namespace dk6 {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> StrToIntDelphi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    if (value > (hex ? 0xFFFFFFFFLL : 2147483648LL)) return std::nullopt;
  }
  if (hex) {
    auto bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> TextToFloat(std::string_view text) {
  text = TrimView(text);
  // from_chars takes no "+"; strip one, but never let "+-1" through.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FloatToText(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string text(buf, res.ptr);
  // "1e+20" -> "1E20", "1.5e-06" -> "1.5E-6".
  auto e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "E" + sign + exponent;
}

std::string IntToText(int64_t value) { return std::to_string(value); }

int32_t TextToInt(std::string_view text) {
  return StrToIntDelphi(TrimRightText(text)).value_or(0);
}

int32_t SafeStrToInt(std::string_view text) { return StrToIntDelphi(text).value_or(0); }

std::string NormalizeIntText(std::string_view text) {
  auto value = StrToIntDelphi(text);
  return value ? std::to_string(*value) : std::string(text);
}

int32_t IntBeforeDot(std::string_view text) {
  auto dot = text.find('.');
  if (dot != std::string_view::npos) text = text.substr(0, dot);
  return StrToIntDelphi(text).value_or(0);
}

std::string FloatToStrDec(int decimals, double value) {
  if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
  if (decimals == 255) {
    if (value == 0) return "0";  // never "-0"
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    if (text.find('.') != std::string::npos) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
  }
  if (decimals < 0) decimals = 0;
  // The exact decimal expansion of a double has at most 1074 fraction
  // digits; rounding it by hand gives halves away from zero.
  static constexpr int kExact = 1100;
  std::string buf(kExact + 400, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, kExact);
  std::string digits(buf.data(), res.ptr);
  auto dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string fraction = digits.substr(dot + 1);
  int keep = decimals < kExact ? decimals : kExact;
  bool round_up = fraction[static_cast<size_t>(keep)] >= '5';
  std::string number = whole + fraction.substr(0, static_cast<size_t>(keep));
  if (round_up) {
    int i = static_cast<int>(number.size()) - 1;
    for (; i >= 0; --i) {
      if (number[static_cast<size_t>(i)] == '9') {
        number[static_cast<size_t>(i)] = '0';
      } else {
        ++number[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) number.insert(number.begin(), '1');
  }
  std::string text = number.substr(0, number.size() - static_cast<size_t>(keep));
  if (keep > 0) {
    text += '.';
    text += number.substr(number.size() - static_cast<size_t>(keep));
  }
  bool zero = text.find_first_not_of("0.") == std::string::npos;
  if (std::signbit(value) && !zero) text.insert(text.begin(), '-');
  return text;
}

std::string BoolToYN(bool flag) { return flag ? "Y" : "N"; }

std::string ZeroPad(std::string_view text, int width) {
  std::string result(text);
  if (width > 0 && result.size() < static_cast<size_t>(width)) {
    result.insert(0, static_cast<size_t>(width) - result.size(), '0');
  }
  return result;
}

std::string HexToText(std::string_view text) {
  std::string result;
  result.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = HexValue(text[i]);
    int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) {
      throw std::invalid_argument("'$" + std::string(text.substr(i, 2)) + "' is not a valid integer value");
    }
    result.push_back(static_cast<char>(high * 16 + low));
  }
  return result;
}

}  // namespace dk6
