// "webview": the application's web views: which exist, where they are, and their inspector.

#include "services/call_args.hpp"
#include "services/webview/webview_system.hpp"

namespace deskview::services {
namespace {

class WebviewService : public Plugin {
 public:
  explicit WebviewService(WebviewSystemFactory connect) : connect_(std::move(connect)) {}
  std::string_view name() const override { return "webview"; }

  Result<void> initialize(const App& app, const Json&) override {
    system_ = connect_(app);
    return {};
  }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (command != "get_all_webviews" && command != "webview_position" &&
        command != "webview_size" && command != "internal_toggle_devtools")
      return false;
    settle(call.responder(), run(command, call));
    return true;
  }

 private:
  Answer run(std::string_view command, const Invoke& call) {
    if (!system_) return error("the webview service is not connected to a desktop");
    auto args = CallArgs::of(call, command);
    if (!args) return std::move(args).take_error();
    if (command == "get_all_webviews") {
      Json list = Json::array();
      for (const auto& info : system_->webviews())
        list.push_back({{"label", info.label}, {"windowLabel", info.window_label}});
      return list;
    }
    auto named = args.value().optional_string("label");
    if (!named) return std::move(named).take_error();
    const std::string label = named.value().value_or(call.webview_label());
    if (!system_->has_webview(label)) return error("webview \"" + label + "\" not found");
    if (command == "internal_toggle_devtools") {
      system_->toggle_devtools(label);
      return nullptr;
    }
    const LogicalRect bounds = system_->bounds(label);
    const double scale = system_->scale_factor(label);
    return command == "webview_position" ? physical_position(bounds, scale)
                                         : physical_size(bounds, scale);
  }

  WebviewSystemFactory connect_;
  std::unique_ptr<WebviewSystem> system_;
};

}  // namespace

std::unique_ptr<Plugin> make_webview_service(WebviewSystemFactory connect) {
  return std::make_unique<WebviewService>(std::move(connect));
}

}  // namespace deskview::services
