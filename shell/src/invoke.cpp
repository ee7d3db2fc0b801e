/*
 * Stores call arguments as JSON text or raw bytes in one string and parses the JSON only when
 * asked. A Responder's answers all go through one shared State that delivers at most one answer to
 * the sink, and sends a rejection instead if the State is destroyed with none sent.
 */
#include "deskview/invoke.hpp"

#include <atomic>
#include <cstring>

#include "json_nesting.hpp"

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
  // Computed once and cached; a bytes payload is never too deep.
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
    // Parsing without exceptions yields a discarded value on bad input; a failure is not cached,
    // so a later call parses again.
    auto parsed = std::make_shared<Json>(Json::parse(data_, nullptr, false));
    if (parsed->is_discarded()) return error("the arguments are not valid JSON");
    parsed_ = std::move(parsed);
  }
  return parsed_.get();
}

struct Responder::State {
  State(Sink s, StreamSink st) : sink(std::move(s)), stream(std::move(st)) {}
  ~State() {
    // No answer was sent, so the page still gets a rejection.
    if (!done.exchange(true) && sink) {
      sink(false, json_text("the command ended without an answer"));
    }
  }
  void answer(bool ok, std::string body) {
    // exchange lets the first answer win even across threads; later ones are ignored.
    if (done.exchange(true)) return;
    try {
      sink(ok, std::move(body));
    } catch (...) {
      // Nothing reached the page (say, memory ran out on the way): the call is still open
      // for the rejection that the failure brings.
      done.store(false);
      throw;
    }
  }
  void answer(BodyStream body) {
    if (stream) {
      if (!done.exchange(true)) stream(std::move(body));
      return;
    }
    // Without a stream sink the body is collected into text and sent through the ordinary sink as
    // a resolution.
    if (done.load()) return;
    // Collected before the call counts as answered: should that fail, a rejection still can.
    std::string text = collect(body);
    if (!done.exchange(true)) sink(true, std::move(text));
  }

  Sink sink;
  StreamSink stream;
  std::atomic<bool> done{false};
};

Responder::Responder(Sink sink, StreamSink stream)
    : state_(std::make_shared<State>(std::move(sink), std::move(stream))) {}

// Each of these does nothing on a Responder without a State; only the first answer of a call
// reaches the page.
void Responder::resolve_json(std::string json_text) const {
  if (state_) state_->answer(true, std::move(json_text));
}

void Responder::resolve_stream(BodyStream body) const {
  if (state_) state_->answer(std::move(body));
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
