#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/result.hpp"
#include "events/listener_table.hpp"

namespace deskview {

// One event on its way to the pages.
struct PendingEvent {
  std::optional<std::string> target;  // the web views labelled so, or every web view
  std::string name;
  std::string payload_json;  // JSON text
};

// The page listeners of every web view. UI thread only.
class EventHub {
 public:
  struct Delivery {
    std::string webview;
    std::string script;
  };

  // Registers page callback `callback` of the document `document` in `webview` for `event`;
  // the listener id, or the text that refuses it.
  Result<std::uint64_t> listen(std::string_view webview, std::string_view document,
                               std::string_view event, std::uint64_t callback);
  // False when no such listener exists.
  bool unlisten(std::string_view webview, std::string_view event, std::uint64_t listener);
  // The document in `webview` is gone: its listeners went with it.
  void forget_webview(std::string_view webview);
  const ListenerTable& table() const { return table_; }

  // One script per listening document that hands it `events` in order, each to its listeners in
  // listener order as {"name", "listener", "payload"}. The script names the document, and the
  // start script of any other document drops it. A payload travels as a string and is parsed in
  // the page, so the script holds it once whatever the number of listeners.
  std::vector<Delivery> deliveries(std::span<const PendingEvent> events) const;

 private:
  ListenerTable table_;
};

}  // namespace deskview
