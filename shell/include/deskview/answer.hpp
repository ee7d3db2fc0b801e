#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

// JSON text written already, for answers that a writer of their own makes faster than a tree
// (byte arrays).
struct JsonText {
  std::string text;
};

// A byte buffer, which the page receives as an array of numbers, one per byte; the back end
// carries it as bytes where it can.
struct ByteArray {
  std::vector<std::uint8_t> bytes;
};

// What a command answers: a value that resolves the call, or an error whose text rejects it.
class [[nodiscard]] Answer {
 public:
  template <class T>
  requires(std::is_constructible_v<Json, T> && !std::is_same_v<std::decay_t<T>, Answer> &&
           !std::is_same_v<std::decay_t<T>, std::vector<std::uint8_t>>) Answer(T&& value)
      : state_(std::in_place_index<0>, std::forward<T>(value)) {}
  Answer(JsonText text) : state_(std::in_place_index<1>, std::move(text)) {}
  Answer(Error failure) : state_(std::in_place_index<2>, std::move(failure)) {}
  Answer(ByteArray bytes) : state_(std::in_place_index<3>, std::move(bytes)) {}
  Answer(std::vector<std::uint8_t> bytes) : Answer(ByteArray{std::move(bytes)}) {}
  // The value of `result` (null for Result<void>), or its error.
  template <class T>
  Answer(Result<T> result) : Answer(from(std::move(result))) {}

  bool ok() const { return state_.index() != 2; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return std::get<2>(state_).message; }
  // Resolves or rejects through `responder`.
  void give(const Responder& responder) &&;

 private:
  template <class T>
  static Answer from(Result<T>&& result) {
    if (!result) return std::move(result).take_error();
    if constexpr (std::is_void_v<T>)
      return Json(nullptr);
    else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
      return ByteArray{std::move(result).value()};
    else
      return Json(std::move(result).value());
  }

  std::variant<Json, JsonText, Error, ByteArray> state_;
};

}  // namespace deskview
