/*
 * Holds listeners by id with a count for each web view. Add checks the name length, the document
 * token and the per-view cap before it counts and stores a listener. Remove and forget_webview
 * keep the counts in step with the listeners, erasing a count once it reaches zero.
 */
#include "events/listener_table.hpp"

#include <algorithm>

namespace deskview {

bool ListenerTable::valid_document(std::string_view token) {
  const auto alnum = [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  // A token must have 16 to 64 ASCII letters or digits: a 15-character token, or one with '-', is
  // refused.
  return token.size() >= 16 && token.size() <= 64 && std::all_of(token.begin(), token.end(), alnum);
}

Result<void> ListenerTable::check_name(std::string_view event) {
  if (event.size() > max_event_name)
    return error("event names cannot be longer than " + std::to_string(max_event_name) + " bytes");
  return {};
}

Result<std::uint64_t> ListenerTable::add(Listener listener) {
  if (auto name = check_name(listener.event); !name) return std::move(name).take_error();
  if (!valid_document(listener.document))
    return error("the call carries no document token: listen through the start script");
  // The cap is checked before a count entry is made, so a refused add leaves no zero count behind.
  auto counted = per_webview_.find(listener.webview);
  if (counted != per_webview_.end() && counted->second >= max_listeners)
    return error("a page cannot hold more than " + std::to_string(max_listeners) + " listeners");
  if (counted == per_webview_.end()) counted = per_webview_.emplace(listener.webview, 0).first;
  ++counted->second;
  // Each add takes the next id, so a removed id is not handed out again.
  const std::uint64_t id = next_id_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

bool ListenerTable::remove(std::string_view webview, std::string_view event, std::uint64_t id) {
  auto it = listeners_.find(id);
  // The id must match the given web view and event too; otherwise nothing is removed.
  if (it == listeners_.end() || it->second.webview != webview || it->second.event != event)
    return false;
  auto counted = per_webview_.find(webview);
  // The count goes down by one and is erased at zero, so count() reports 0 from there on.
  if (counted != per_webview_.end() && --counted->second == 0) per_webview_.erase(counted);
  listeners_.erase(it);
  return true;
}

void ListenerTable::forget_webview(std::string_view webview) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.second.webview == webview; });
  // All of the view's listeners are gone, so its whole count goes at once.
  if (auto counted = per_webview_.find(webview); counted != per_webview_.end())
    per_webview_.erase(counted);
}

std::size_t ListenerTable::count(std::string_view webview) const {
  const auto counted = per_webview_.find(webview);
  // A web view with no count entry has no listeners.
  return counted == per_webview_.end() ? 0 : counted->second;
}

}  // namespace deskview
