// A text of at most N bytes held inside the record itself, so that records
// stay fixed-size values and copying a whole configuration allocates nothing
// for them. A longer value is cut to N bytes when it is stored.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dk6 {

template <size_t N>
class FixedText {
  static_assert(N > 0 && N < 256, "the length is kept in one byte");

 public:
  FixedText() = default;
  // Implicit both ways, so a field reads and assigns like a string.
  FixedText(std::string_view text) { assign(text); }
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const FixedText& text) { return out << text.view(); }

 private:
  void assign(std::string_view text) {
    size_ = static_cast<uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), size_, data_.data());
  }

  std::array<char, N> data_{};
  uint8_t size_ = 0;
};

}  // namespace dk6
