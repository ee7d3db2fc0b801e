/*
 * Registers page listeners through the listener table, and turns a run of pending events into one
 * delivery script per document. It first groups listeners by event name. Then, for each event, it
 * groups the matching listeners by web view and document. The event's name and payload are
 * JSON-encoded once and appended to each document's batch it reaches. Batches keep the order in
 * which they first appear, and events keep their order within each batch.
 */
#include "events/events.hpp"

#include <map>

#include "deskview/json.hpp"

namespace deskview {

namespace {

std::string json_string(std::string_view text) {
  return json_text(text);
}

// The deliveries of one document, built up event by event.
struct Batch {
  // Both views point into the table's strings, which stay put while deliveries runs.
  std::string_view webview;
  std::string_view document;
  std::string entries;  // ["name",[[callback,listener],...],"payload"],...
};

}  // namespace

Result<std::uint64_t> EventHub::listen(std::string_view webview, std::string_view document,
                                       std::string_view event, std::uint64_t callback) {
  // The table refuses a name that is too long, a bad document token, or a web view at its listener
  // cap.
  return table_.add({std::string(webview), std::string(document), std::string(event), callback});
}

bool EventHub::unlisten(std::string_view webview, std::string_view event, std::uint64_t listener) {
  return table_.remove(webview, event, listener);
}

void EventHub::forget_webview(std::string_view webview) {
  table_.forget_webview(webview);
}

std::vector<EventHub::Delivery> EventHub::deliveries(std::span<const PendingEvent> events) const {
  // The listeners of each name in the batch, looked up once for all its events.
  std::map<std::string_view,
           std::vector<const std::pair<const std::uint64_t, ListenerTable::Listener>*>>
      by_name;
  // Every event name gets an entry, even one nobody listens to, so the lookup with at below always
  // finds it.
  for (const auto& event : events) by_name.try_emplace(event.name);
  for (const auto& entry : table_.all())
    if (auto found = by_name.find(entry.second.event); found != by_name.end())
      found->second.push_back(&entry);

  std::vector<Batch> batches;
  // Per event: the [callback, listener] pairs of each document it reaches.
  std::vector<std::pair<std::size_t, std::string>> pairs;
  for (const auto& event : events) {
    pairs.clear();
    for (const auto* entry : by_name.at(event.name)) {
      const auto& [id, listener] = *entry;
      // An event with a target reaches only the web views with that label; without one it reaches
      // all of them.
      if (event.target && listener.webview != *event.target) continue;
      std::size_t batch = 0;
      // Linear search over the batches, comparing the web view and document texts.
      while (batch < batches.size() && (batches[batch].webview != listener.webview ||
                                        batches[batch].document != listener.document))
        ++batch;
      if (batch == batches.size()) batches.push_back({listener.webview, listener.document, {}});
      // pairs gets one slot per batch this event reaches, in the order first seen; it is cleared
      // for each event.
      auto slot = pairs.begin();
      while (slot != pairs.end() && slot->first != batch) ++slot;
      if (slot == pairs.end()) slot = pairs.insert(pairs.end(), {batch, {}});
      if (!slot->second.empty()) slot->second += ',';
      slot->second += "[" + std::to_string(listener.callback) + "," + std::to_string(id) + "]";
    }
    // An event that reaches no listener adds nothing, and its name and payload are never encoded.
    if (pairs.empty()) continue;
    // The page parses the payload from a string: nothing of it is ever read as script.
    const std::string name = json_string(event.name);
    const std::string payload = json_string(event.payload_json);
    for (const auto& [batch, list] : pairs) {
      std::string& entries = batches[batch].entries;
      if (!entries.empty()) entries += ',';
      // Each entry has this shape: ["tick",[[5,2],[7,3]],"{\"n\":1}"], with the payload as a JSON
      // string.
      entries.append("[").append(name).append(",[").append(list).append("],");
      entries.append(payload).append("]");
    }
  }

  std::vector<Delivery> out;
  out.reserve(batches.size());
  for (auto& batch : batches) {
    std::string script;
    script.reserve(64 + batch.document.size() + batch.entries.size());
    // The document token, JSON-encoded, is the first argument, so the page can tell whether the
    // script is meant for it.
    script.append("window.__deskview_ipc.callbacks.deliver(").append(json_string(batch.document));
    script.append(",[").append(batch.entries).append("]);");
    out.push_back({std::string(batch.webview), std::move(script)});
  }
  return out;
}

}  // namespace deskview
