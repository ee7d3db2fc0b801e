#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "deskview/invoke.hpp"
#include "deskview/plugin.hpp"
#include "fake_app.hpp"

// Calls a built-in service as the bridge would, from the web view "main", without a window.
namespace test {

struct Answer {
  bool handled = false;  // the service has the command
  bool ok = false;
  deskview::Json value;  // the answer, or the rejection value

  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

class ServiceHarness {
 public:
  explicit ServiceHarness(std::unique_ptr<deskview::Plugin> service)
      : service_(std::move(service)) {
    auto [app, core] = make_fake_app();
    app_.emplace(app);
    core_ = core;
    core_->context_value.config.identifier = "org.example.test.app";
    (void)service_->initialize(*app_, deskview::Json());
    commands_ = service_->commands();
  }

  // The token that the start script of the calling document would send.
  static constexpr std::string_view document = "0123456789abcdef0123456789abcdef";

  // Waits for the answer of a command that answers later (from a thread of the service);
  // an unanswered call fails the test after a minute.
  Answer call(std::string_view command, std::string args_json, std::string window = "main",
              std::string_view from_document = document) {
    struct Pending {
      std::mutex mutex;
      std::condition_variable answered;
      std::optional<Answer> answer;
    };
    auto pending = std::make_shared<Pending>();
    deskview::Responder responder([pending](bool ok, std::string body) {
      std::lock_guard lock(pending->mutex);
      pending->answer = Answer{true, ok, deskview::Json::parse(body)};
      pending->answered.notify_all();
    });
    deskview::Invoke invoke(std::string(command),
                            deskview::Payload::json_text(std::move(args_json)), *app_, window,
                            window, responder, std::string(from_document));
    const deskview::Command* found = commands_.find(command);
    if (!found) return Answer{};
    found->answer(invoke, {});
    std::unique_lock lock(pending->mutex);
    if (!pending->answered.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return pending->answer.has_value(); })) {
      ADD_FAILURE() << command << " gave no answer within a minute";
      return Answer{true, false, "no answer"};
    }
    return *pending->answer;
  }

  FakeAppCore& core() { return *core_; }
  const deskview::App& app() const { return *app_; }

 private:
  std::unique_ptr<deskview::Plugin> service_;
  deskview::Commands commands_;
  std::optional<deskview::App> app_;
  std::shared_ptr<FakeAppCore> core_;
};

}  // namespace test
