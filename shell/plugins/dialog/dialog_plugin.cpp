// "dialog": message boxes and file choosers for pages.

#include "deskview/context.hpp"
#include "deskview/plugins.hpp"
#include "plugins/dialog/dialog_options.hpp"
#include "plugins/dialog/dialog_windows.hpp"

namespace deskview::plugins {
namespace {

using dialog_options::Buttons;

class DialogPlugin : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }

  Result<void> initialize(const App& app, const Json&) override {
    product_name_ = app.context().config.product_name;
    return {};
  }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (command == "message") return message(call, command, Buttons::ok), true;
    if (command == "ask") return message(call, command, Buttons::yes_no), true;
    if (command == "confirm") return message(call, command, Buttons::ok_cancel), true;
    if (command == "open") return choose(call, command, false), true;
    if (command == "save") return choose(call, command, true), true;
    return false;
  }

 private:
  void message(Invoke& call, std::string_view command, Buttons buttons) const {
    auto args = services::CallArgs::of(call, command);
    if (!args) return call.responder().reject_message(args.error());
    auto message = dialog_options::read_message(args.value(), buttons, product_name_);
    if (!message) return call.responder().reject_message(message.error());
    dialog_windows::show_message(call.app(), call.window_label(), message.value(),
                                 call.responder());
  }

  void choose(Invoke& call, std::string_view command, bool save) const {
    auto args = services::CallArgs::of(call, command);
    if (!args) return call.responder().reject_message(args.error());
    auto choice = dialog_options::read_file_choice(args.value(), save);
    if (!choice) return call.responder().reject_message(choice.error());
    dialog_windows::choose_file(call.app(), call.window_label(), choice.value(), call.responder());
  }

  std::string product_name_;
};

}  // namespace

std::unique_ptr<Plugin> dialog() {
  return std::make_unique<DialogPlugin>();
}

}  // namespace deskview::plugins
