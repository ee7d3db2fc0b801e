#include "events.hpp"

#include "deskview/json.hpp"

namespace deskview {

std::uint64_t EventHub::listen(std::string_view webview, std::string_view event,
                               std::uint64_t callback) {
  const std::uint64_t id = next_id_++;
  listeners_.emplace(id, Listener{std::string(webview), std::string(event), callback});
  return id;
}

bool EventHub::unlisten(std::string_view webview, std::string_view event, std::uint64_t listener) {
  auto it = listeners_.find(listener);
  if (it == listeners_.end() || it->second.webview != webview || it->second.event != event)
    return false;
  listeners_.erase(it);
  return true;
}

void EventHub::forget_webview(std::string_view webview) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.second.webview == webview; });
}

std::vector<EventHub::Delivery> EventHub::deliveries(const std::optional<std::string>& target,
                                                     std::string_view event,
                                                     std::string_view payload_json) const {
  std::vector<Delivery> out;
  const std::string name = Json(event).dump(-1, ' ', false, Json::error_handler_t::replace);
  for (const auto& [id, listener] : listeners_) {
    if (listener.event != event || (target && listener.webview != *target)) continue;
    Delivery* delivery = nullptr;
    for (auto& d : out)
      if (d.webview == listener.webview) delivery = &d;
    if (!delivery) delivery = &out.emplace_back(Delivery{listener.webview, {}});
    // Everything spliced in is JSON text written by us, never raw page input.
    delivery->script += "window.__deskview_ipc.callbacks.run(" + std::to_string(listener.callback) +
                        ",{\"name\":" + name + ",\"listener\":" + std::to_string(id) +
                        ",\"payload\":" + std::string(payload_json) + "});";
  }
  return out;
}

}  // namespace deskview
