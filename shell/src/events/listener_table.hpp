#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "deskview/result.hpp"

namespace deskview {

// Page callbacks that the shell calls later, each tied to the web view and the document that
// registered it. A document's listeners go with it: the back end forgets a web view's listeners
// when a new document commits there or its page's process ends. UI thread only.
class ListenerTable {
 public:
  // A page that listens in a loop would otherwise make every event carry its whole list. Counted
  // per web view: a page cannot spread its listeners over documents it makes up.
  static constexpr std::size_t max_listeners = 10000;
  static constexpr std::size_t max_event_name = 256;  // bytes

  struct Listener {
    std::string webview;
    // The token of the document that registered the listener: the page's start script takes
    // only the deliveries that carry its own.
    std::string document;
    std::string event;
    std::uint64_t callback = 0;
  };

  // The listener's id, or the text that refuses it (a long name, a missing document token, too
  // many listeners).
  Result<std::uint64_t> add(Listener listener);
  // False when `webview` has no such listener for `event`.
  bool remove(std::string_view webview, std::string_view event, std::uint64_t id);
  void forget_webview(std::string_view webview);

  // Every listener by id, oldest first.
  const std::map<std::uint64_t, Listener>& all() const { return listeners_; }
  std::size_t count(std::string_view webview) const;

  // Refuses an event name longer than the bound.
  static Result<void> check_name(std::string_view event);
  // What the start script makes: 16 to 64 letters and digits. Anything else never enters a
  // delivery script.
  static bool valid_document(std::string_view token);

 private:
  std::map<std::uint64_t, Listener> listeners_;
  std::map<std::string, std::size_t, std::less<>> per_webview_;
  std::uint64_t next_id_ = 1;
};

}  // namespace deskview
