#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_core.hpp"
#include "deskview/app.hpp"
#include "deskview/context.hpp"

// A back end without a window: records what the shell would send to pages.
namespace test {

// One deliver_event call, kept as it was passed, without parsing the payload.
struct DeliveredEvent {
  std::optional<std::string> target;
  std::string name;
  std::string payload_json;
};

class FakeWebview : public deskview::detail::WebviewCore {
 public:
  FakeWebview(std::string label, std::string window) : label_(label), window_(window) {}
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return window_; }
  deskview::Result<void> eval(std::string script) override {
    scripts.push_back(std::move(script));
    // The script is stored before the failure is returned, so a test can count attempts that
    // failed too.
    if (fail_eval) return deskview::error("the web view is gone");
    return {};
  }
  std::vector<std::string> scripts;
  bool fail_eval = false;

 private:
  std::string label_, window_;
};

class FakeAppCore : public deskview::detail::AppCore {
 public:
  deskview::AppContext context_value;
  // webview() returns the first entry whose label matches, so order matters only when labels
  // repeat.
  std::vector<std::shared_ptr<FakeWebview>> webviews;

  const deskview::AppContext& context() const override { return context_value; }
  std::shared_ptr<deskview::detail::WebviewCore> webview(std::string_view label) override {
    for (auto& w : webviews)
      if (w->label() == label) return w;
    return nullptr;
  }
  // Runs the task synchronously, so any posted work has finished by the time post returns.
  void post(std::function<void()> task) override { task(); }
  void deliver_event(std::optional<std::string> target, std::string event,
                     std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::move(target), std::move(event), std::move(payload_json)});
    changed_.notify_all();
  }

  // Waits until at least `count` events arrived or `timeout` passed; returns a copy of them.
  std::vector<DeliveredEvent> wait_for_events(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups. On timeout the copy may hold fewer than
    // `count` events, so callers check its size.
    changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    return events_;
  }
  std::vector<DeliveredEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<DeliveredEvent> events_;
};

inline std::pair<deskview::App, std::shared_ptr<FakeAppCore>> make_fake_app() {
  auto core = std::make_shared<FakeAppCore>();
  // The App and the returned pointer share one core, so events the App delivers show up in `core`.
  return {deskview::App(core), core};
}

}  // namespace test
