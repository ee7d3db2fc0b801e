// "webview": the application's web views: which exist, where they are, and their inspector.

#include "calls/call_args.hpp"
#include "services/webview/webview_system.hpp"

namespace deskview::services {
namespace {

class WebviewService : public Plugin {
 public:
  explicit WebviewService(WebviewSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "webview"; }

  // The desktop side is built here through the factory. Until then system_ is null, and each
  // command passes that fact to desktop_args before touching system_.
  Result<void> initialize(const App& app, const Json&) override {
    system_ = connect_(app);
    return {};
  }

  Commands commands() override {
    using W = WebviewSystem&;
    using L = const std::string&;
    Commands table;
    auto on_label = [&](std::string_view name, auto run) {
      table.now(std::string(name), on_webview(run));
    };
    // Listing needs no label, so it uses on_system directly. Each entry carries the view's label
    // and its window's label.
    table.now("get_all_webviews", on_system([](W system, const Invoke&, const CallArgs&) -> Answer {
                Json list = Json::array();
                for (const auto& info : system.webviews())
                  list.push_back({{"label", info.label}, {"windowLabel", info.window_label}});
                return list;
              }));
    // Position and size both take the logical bounds relative to the window and convert them with
    // the view's own scale factor.
    on_label("webview_position", [](W system, L label) -> Answer {
      return physical_position(system.bounds(label), system.scale_factor(label));
    });
    on_label("webview_size", [](W system, L label) -> Answer {
      return physical_size(system.bounds(label), system.scale_factor(label));
    });
    on_label("internal_toggle_devtools", [](W system, L label) -> Answer {
      system.toggle_devtools(label);
      return nullptr;
    });
    return table;
  }

 private:
  // A command on the desktop's web views, once its arguments are an object.
  template <class F>
  Command::Now on_system(F run) {
    // The ACL scopes are accepted but not used. `run` only sees a non-null system_ once
    // desktop_args succeeds.
    return [this, run](Args& call_args, const Invoke& call, const acl::CallScopes&) -> Answer {
      auto args = desktop_args(system_ != nullptr, "webview", call_args);
      if (!args) return std::move(args).take_error();
      return run(*system_, call, args.value());
    };
  }

  // A command on the web view that "label" names, the calling one by default.
  template <class F>
  Command::Now on_webview(F run) {
    return on_system(
        [run](WebviewSystem& system, const Invoke& call, const CallArgs& args) -> Answer {
          auto named = args.optional_string("label");
          if (!named) return std::move(named).take_error();
          // With no "label" the calling web view is used. Its existence is checked before `run`,
          // which WebviewSystem requires of every label it gets.
          const std::string label = named.value().value_or(call.webview_label());
          if (!system.has_webview(label)) return error("webview \"" + label + "\" not found");
          return run(system, label);
        });
  }

  WebviewSystemFactory connect_;
  std::unique_ptr<WebviewSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_webview_service(WebviewSystemFactory connect) {
  return std::make_unique<WebviewService>(std::move(connect));
}

}  // namespace deskview::services
