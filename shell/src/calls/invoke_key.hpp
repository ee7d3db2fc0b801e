#pragma once

#include <string>
#include <string_view>

namespace deskview {

// The run's invoke key: 16 bytes from the system's cryptographic random source as 20
// characters of Z85. It lives in memory only and is never written to any output.
class InvokeKey {
 public:
  static InvokeKey generate();

  const std::string& text() const { return text_; }
  // Compares in time independent of where the texts differ.
  bool matches(std::string_view candidate) const;

 private:
  explicit InvokeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace deskview
