#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/body_stream.hpp"
#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

// The arguments of one call: JSON text, or raw bytes when the page passed a buffer or an array
// as the whole argument set.
class Payload {
 public:
  static Payload json_text(std::string text);
  static Payload raw_bytes(std::vector<std::uint8_t> bytes);

  bool is_bytes() const { return is_bytes_; }
  // The JSON text; empty for a bytes payload.
  std::string_view text() const { return is_bytes_ ? std::string_view{} : std::string_view{data_}; }
  std::span<const std::uint8_t> bytes() const;
  // Fails with "the arguments are nested deeper than 128 levels" when the JSON text opens
  // more arrays and objects at once, each "[" or "{" one level. A tree is built from page text
  // only after this check; the text is scanned once per payload.
  Result<void> check_nesting() const;
  // The JSON text parsed into a tree on first use; an error for malformed or too deeply nested
  // text, or for bytes.
  Result<const Json*> json() const;

 private:
  std::string data_;
  bool is_bytes_ = false;
  mutable std::optional<bool> too_deep_;
  mutable std::shared_ptr<const Json> parsed_;
};

// Takes the answer of one call. Copies share the call: the first answer counts, later ones are
// ignored. A call that is dropped unanswered is rejected, so that every call settles. Any
// thread may answer; the back end carries the answer to the page on the UI thread.
class Responder {
 public:
  // ok: resolve (true) or reject (false); body: JSON text.
  using Sink = std::function<void(bool ok, std::string body)>;
  // Takes a resolving answer that is written as the engine reads it.
  using StreamSink = std::function<void(BodyStream body)>;
  // Takes a resolving answer that is a byte buffer, for a back end that carries bytes as they
  // are; the page still receives an array of numbers.
  using BytesSink = std::function<void(std::vector<std::uint8_t> bytes)>;

  Responder() = default;
  // Without a stream sink, a streamed answer is collected and given to `sink` whole. Without a
  // bytes sink, a byte buffer is written as JSON text and streamed (or collected) that way.
  explicit Responder(Sink sink, StreamSink stream = {}, BytesSink bytes = {});

  void resolve_json(std::string json_text) const;
  void reject_json(std::string json_text) const;
  void resolve(const Json& value) const;
  void reject(const Json& value) const;
  void resolve_null() const { resolve_json("null"); }
  // Resolves with JSON text that `body` produces; for answers too large to build first.
  void resolve_stream(BodyStream body) const;
  // Resolves with `bytes` as an array of numbers, one per byte.
  void resolve_bytes(std::vector<std::uint8_t> bytes) const;
  // Rejects with `message` as a JSON string.
  void reject_message(std::string_view message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// One command call as the bridge hands it on.
class Invoke {
 public:
  Invoke(std::string command, Payload payload, App app, std::string window_label,
         std::string webview_label, Responder responder, std::string document = {})
      : command_(std::move(command)),
        payload_(std::move(payload)),
        app_(std::move(app)),
        window_label_(std::move(window_label)),
        webview_label_(std::move(webview_label)),
        responder_(std::move(responder)),
        document_(std::move(document)) {}

  const std::string& command() const { return command_; }
  const Payload& payload() const { return payload_; }
  const App& app() const { return app_; }
  const std::string& window_label() const { return window_label_; }
  const std::string& webview_label() const { return webview_label_; }
  const Responder& responder() const { return responder_; }
  // The calling document's token, as its start script sent it (empty when it sent none): what
  // a callback registered by this call is delivered with.
  const std::string& document() const { return document_; }

 private:
  std::string command_;
  Payload payload_;
  App app_;
  std::string window_label_;
  std::string webview_label_;
  Responder responder_;
  std::string document_;
};

}  // namespace deskview
