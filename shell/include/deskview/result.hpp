#pragma once

#include <string>
#include <utility>

#include "base/expected.hpp"

namespace deskview {

// An expected failure: travels as a value up to the page, never as an exception.
struct Error {
  std::string message;
};

inline Error error(std::string message) {
  return Error{std::move(message)};
}

// A value or an Error; error() gives the failure's text.
template <class T>
class [[nodiscard]] Result : public base::Expected<T, Error> {
 public:
  using base::Expected<T, Error>::Expected;

  const std::string& error() const { return base::Expected<T, Error>::error().message; }
};

}  // namespace deskview
