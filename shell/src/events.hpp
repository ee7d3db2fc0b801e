#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deskview {

// The page listeners of every web view. UI thread only.
class EventHub {
 public:
  struct Delivery {
    std::string webview;
    std::string script;
  };

  // Registers page callback `callback` of `webview` for `event`; returns the listener id.
  std::uint64_t listen(std::string_view webview, std::string_view event, std::uint64_t callback);
  // False when no such listener exists.
  bool unlisten(std::string_view webview, std::string_view event, std::uint64_t listener);
  // A new document committed in `webview`: its listeners went with the old one.
  void forget_webview(std::string_view webview);
  // One script per listening web view that hands the payload to each of its listeners, in
  // listener order, as {"name", "listener", "payload"}. `payload_json` must be JSON text; it
  // travels as a string and is parsed in the page, so the script holds it once whatever the
  // number of listeners.
  std::vector<Delivery> deliveries(const std::optional<std::string>& target, std::string_view event,
                                   std::string_view payload_json) const;

 private:
  struct Listener {
    std::string webview;
    std::string event;
    std::uint64_t callback;
  };
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace deskview
