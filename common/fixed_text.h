// A text field of N characters with its end mark: it holds at most N - 1
// characters, so no copy into it can overrun it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace common {

template <std::size_t N>
class FixedText {
  static_assert(N >= 1);

 public:
  static constexpr std::size_t kCapacity = N - 1;

  constexpr FixedText() = default;
  FixedText(std::string_view text) { Assign(text); }  // NOLINT: a field takes text

  // Stores at most the first N - 1 characters of text.
  void Assign(std::string_view text) {
    size_ = std::min(text.size(), kCapacity);
    std::copy_n(text.begin(), size_, chars_.begin());
    chars_[size_] = '\0';
  }
  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  std::string_view view() const { return {chars_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  const char* c_str() const { return chars_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { Assign({}); }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> chars_{};
  std::size_t size_ = 0;
};

// A field of text that names a file: at most Chars characters of UTF-8 (see
// common/utf8.h), so up to four bytes each, with its end mark. Game text
// keeps FixedText, one byte a character.
template <std::size_t Chars>
class FileNameText {
 public:
  static constexpr std::size_t kCapacity = Chars;  // characters
  static constexpr std::size_t kBytes = Chars * 4;

  constexpr FileNameText() = default;
  FileNameText(std::string_view text) { Assign(text); }  // NOLINT: a field takes text

  // Stores at most the first Chars characters of text.
  void Assign(std::string_view text) {
    const std::string_view kept = Utf8Prefix(text, kCapacity);
    size_ = kept.size();
    std::copy_n(kept.begin(), size_, bytes_.begin());
    bytes_[size_] = '\0';
  }
  FileNameText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  std::string_view view() const { return {bytes_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  const char* c_str() const { return bytes_.data(); }
  std::size_t size() const { return size_; }  // bytes
  bool empty() const { return size_ == 0; }
  void clear() { Assign({}); }

  friend bool operator==(const FileNameText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, kBytes + 1> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace common
