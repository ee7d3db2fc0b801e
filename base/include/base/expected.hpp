/*
 * Holds either a value or a failure in one std::variant, index 0 for the value and 1 for the
 * failure, so ok() is only the variant's index. Each accessor asserts the side it reads, and the
 * rvalue forms move it out. The void form keeps just the failure and a flag.
 */
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace base {

// A value, or the failure that stands in its place: errors travel as values.
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  // Not explicit, so a function returning Expected can return a bare T or E.
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  E take_error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  // Default-built is success, with failure_ left default-constructed.
  Expected() = default;
  Expected(E failure) : failure_(std::move(failure)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    assert(failed_);
    return failure_;
  }
  E take_error() && {
    assert(failed_);
    return std::move(failure_);
  }

 private:
  E failure_{};
  bool failed_ = false;
};

}  // namespace base
