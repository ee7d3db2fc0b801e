#include "deskview/invoke.hpp"

#include <atomic>
#include <cstring>

#include "calls/rejection.hpp"
#include "deskview/json_bytes.hpp"
#include "json/json_nesting.hpp"

namespace deskview {

Payload Payload::json_text(std::string text) {
  Payload payload;
  payload.data_ = std::move(text);
  return payload;
}

Payload Payload::raw_bytes(std::vector<std::uint8_t> bytes) {
  Payload payload;
  payload.data_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  payload.is_bytes_ = true;
  return payload;
}

std::span<const std::uint8_t> Payload::bytes() const {
  if (!is_bytes_) return {};
  return {reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size()};
}

Result<void> Payload::check_nesting() const {
  if (!too_deep_) too_deep_ = !is_bytes_ && nested_deeper_than(data_, max_json_nesting);
  if (*too_deep_)
    return error("the arguments are nested deeper than " + std::to_string(max_json_nesting) +
                 " levels");
  return {};
}

Result<const Json*> Payload::json() const {
  if (is_bytes_) return error("the call used a bytes payload");
  if (!parsed_) {
    if (auto nesting = check_nesting(); !nesting) return std::move(nesting).take_error();
    auto parsed = std::make_shared<Json>(Json::parse(data_, nullptr, false));
    if (parsed->is_discarded()) return error("the arguments are not valid JSON");
    parsed_ = std::move(parsed);
  }
  return parsed_.get();
}

struct Responder::State {
  State(Sink s, StreamSink st, BytesSink b)
      : sink(std::move(s)), stream(std::move(st)), bytes(std::move(b)) {}
  ~State() {
    if (!done.exchange(true) && sink) {
      try {
        sink(false, json_text("the command ended without an answer"));
      } catch (const std::exception&) {
        // Nothing more can be done for this call without memory; the program goes on.
      }
    }
  }
  // Every answer, now or later and from any thread, passes here: an answer that cannot be
  // delivered (memory ran out on the way, say) becomes the call's rejection, as a call that
  // fails while it runs does. Only a broken invariant goes on up.
  void answer(bool ok, std::string body) {
    if (done.exchange(true)) return;
    try {
      sink(ok, std::move(body));
    } catch (const std::exception& failure) {
      reject_instead(failure);
    } catch (...) {
      done.store(false);
      throw;
    }
  }
  void reject_instead(const std::exception& failure) {
    try {
      sink(false, rejection_for(failure));
    } catch (const std::exception&) {
      // Not even the rejection went out: the call stays open for the last one, when the
      // call is dropped.
      done.store(false);
    }
  }
  void answer(BodyStream body) {
    if (stream) {
      if (!done.exchange(true)) stream(std::move(body));
      return;
    }
    if (done.load()) return;
    // Collected before the call counts as answered: should that fail, a rejection still can.
    std::string text = collect(body);
    if (!done.exchange(true)) sink(true, std::move(text));
  }
  void answer(std::vector<std::uint8_t> content) {
    if (!bytes) return answer(byte_array_stream(std::move(content)));
    if (done.exchange(true)) return;
    try {
      bytes(std::move(content));
    } catch (const std::exception& failure) {
      // As for a text answer: nothing reached the page, so the failure's rejection still can.
      reject_instead(failure);
    } catch (...) {
      done.store(false);
      throw;
    }
  }

  Sink sink;
  StreamSink stream;
  BytesSink bytes;
  std::atomic<bool> done{false};
};

Responder::Responder(Sink sink, StreamSink stream, BytesSink bytes)
    : state_(std::make_shared<State>(std::move(sink), std::move(stream), std::move(bytes))) {}

void Responder::resolve_json(std::string json_text) const {
  if (state_) state_->answer(true, std::move(json_text));
}

void Responder::resolve_stream(BodyStream body) const {
  if (state_) state_->answer(std::move(body));
}

void Responder::resolve_bytes(std::vector<std::uint8_t> bytes) const {
  if (state_) state_->answer(std::move(bytes));
}

void Responder::reject_json(std::string json_text) const {
  if (state_) state_->answer(false, std::move(json_text));
}

void Responder::resolve(const Json& value) const {
  resolve_json(json_text(value));
}

void Responder::reject(const Json& value) const {
  reject_json(json_text(value));
}

void Responder::reject_message(std::string_view message) const {
  reject(Json(message));
}

}  // namespace deskview
