#pragma once

#include <memory>
#include <optional>
#include <string>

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

  Answer call(std::string_view command, std::string args_json, std::string window = "main",
              std::string_view from_document = document) {
    Answer answer;
    deskview::Responder responder([&answer](bool ok, std::string body) {
      answer.ok = ok;
      answer.value = deskview::Json::parse(body);
    });
    deskview::Invoke invoke(std::string(command),
                            deskview::Payload::json_text(std::move(args_json)), *app_, window,
                            window, responder, std::string(from_document));
    const deskview::Command* found = commands_.find(command);
    answer.handled = found != nullptr;
    if (found) found->answer(invoke, {});
    return answer;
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
