#include "events.hpp"

#include "deskview/json.hpp"

namespace deskview {

namespace {

std::string json_string(std::string_view text) {
  return json_text(text);
}

}  // namespace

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
  // First the [callback, listener] pairs of each web view, in listener order; the payload,
  // however many listeners there are, goes into each web view's script once.
  std::vector<Delivery> out;
  for (const auto& [id, listener] : listeners_) {
    if (listener.event != event || (target && listener.webview != *target)) continue;
    Delivery* delivery = nullptr;
    for (auto& d : out)
      if (d.webview == listener.webview) delivery = &d;
    if (!delivery) delivery = &out.emplace_back(Delivery{listener.webview, {}});
    if (!delivery->script.empty()) delivery->script += ',';
    delivery->script += "[" + std::to_string(listener.callback) + "," + std::to_string(id) + "]";
  }
  if (out.empty()) return out;

  // The page parses the payload from a string: nothing of it is ever read as script.
  const std::string name = json_string(event);
  const std::string payload = json_string(payload_json);
  for (auto& delivery : out) {
    std::string script;
    script.reserve(64 + name.size() + delivery.script.size() + payload.size());
    script.append("window.__deskview_ipc.callbacks.deliver(").append(name);
    script.append(",[").append(delivery.script).append("],").append(payload).append(");");
    delivery.script = std::move(script);
  }
  return out;
}

}  // namespace deskview
