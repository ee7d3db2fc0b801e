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
    // Used as the default title of message dialogs that give none.
    product_name_ = app.context().config.product_name;
    return {};
  }

  Commands commands() override {
    Commands table;
    // The three message commands share one handler and differ only in their button set. Each
    // captures `this` to reach product_name_.
    for (auto [command, buttons] : {std::pair{"message", Buttons::ok},
                                    {"ask", Buttons::yes_no},
                                    {"confirm", Buttons::ok_cancel}})
      table.later(command,
                  [this, buttons](Args& args, const Invoke& call, const Responder& answer) {
                    return message(args, call, buttons, answer);
                  });
    // choose keeps no plugin state, so these handlers capture only the save flag.
    for (auto [command, save] : {std::pair{"open", false}, {"save", true}})
      table.later(command, [save](Args& args, const Invoke& call, const Responder& answer) {
        return choose(args, call, save, answer);
      });
    return table;
  }

 private:
  // Returns an error only when the arguments fail to read or to pass their checks. Once
  // show_message is called, the result reaches the page through `answer`, not through this return
  // value.
  Result<void> message(const Args& call_args, const Invoke& call, Buttons buttons,
                       const Responder& answer) const {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto message = dialog_options::read_message(args.value(), buttons, product_name_);
    if (!message) return std::move(message).take_error();
    dialog_windows::show_message(call.app(), call.window_label(), message.value(), answer);
    return {};
  }

  // Like message: argument failures are returned, and the chosen paths are delivered through
  // `answer`.
  static Result<void> choose(const Args& call_args, const Invoke& call, bool save,
                             const Responder& answer) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto choice = dialog_options::read_file_choice(args.value(), save);
    if (!choice) return std::move(choice).take_error();
    dialog_windows::choose_file(call.app(), call.window_label(), choice.value(), answer);
    return {};
  }

  std::string product_name_;
};

}  // namespace

std::unique_ptr<Plugin> dialog() {
  return std::make_unique<DialogPlugin>();
}

}  // namespace deskview::plugins
