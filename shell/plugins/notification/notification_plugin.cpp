// "notification": desktop notifications. A desktop asks no permission and keeps no channels,
// no schedule and no list of what it shows, so those commands answer what is true here.

#include <array>

#include "deskview/context.hpp"
#include "deskview/plugins.hpp"
#include "plugins/notification/notifier.hpp"
#include "services/call_args.hpp"

namespace deskview::plugins {
namespace {

using services::CallArgs;

// Commands that change nothing on a desktop and succeed with null.
constexpr std::array<std::string_view, 6> accepted{
    "cancel",         "remove_active", "register_action_types", "register_listener",
    "create_channel", "delete_channel"};
// Commands whose answer is an empty list: nothing pending, active or grouped.
constexpr std::array<std::string_view, 3> empty_lists{"get_pending", "get_active", "list_channels"};

Result<Note> read_note(const CallArgs& args, const std::string& default_title) {
  Note note;
  auto title = args.optional_string("title");
  if (!title) return std::move(title).take_error();
  note.title = title.value().value_or(default_title);
  auto body = args.optional_string("body");
  if (!body) return std::move(body).take_error();
  note.body = body.value().value_or("");
  auto icon = args.optional_string("icon");
  if (!icon) return std::move(icon).take_error();
  note.icon = std::move(icon).value();
  return note;
}

Result<std::vector<Note>> read_batch(const CallArgs& args, std::string_view command,
                                     const std::string& default_title) {
  auto list = args.value("notifications");
  if (!list) return std::move(list).take_error();
  if (!list.value()->is_array())
    return args.invalid("notifications", "expected an array of {title, body}, got " +
                                             services::describe_json(*list.value()));
  std::vector<Note> notes;
  for (const Json& item : *list.value()) {
    if (!item.is_object())
      return args.invalid("notifications",
                          "expected an object {title, body}, got " + services::describe_json(item));
    auto note = read_note(CallArgs(item, command), default_title);
    if (!note) return std::move(note).take_error();
    notes.push_back(std::move(note).value());
  }
  return notes;
}

class NotificationPlugin : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }

  Result<void> initialize(const App& app, const Json& settings) override {
    app_name_ = app.context().config.product_name;
    settings_ = settings;
    return {};
  }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    const Responder& answer = call.responder();
    if (command == "notify" || command == "show" || command == "batch") {
      auto args = CallArgs::of(call, command);
      if (!args) return answer.reject_message(args.error()), true;
      std::vector<Note> notes;
      if (command == "batch") {
        auto batch = read_batch(args.value(), command, app_name_);
        if (!batch) return answer.reject_message(batch.error()), true;
        notes = std::move(batch).value();
      } else {
        auto note = read_note(args.value(), app_name_);
        if (!note) return answer.reject_message(note.error()), true;
        notes.push_back(std::move(note).value());
      }
      notifier().show(std::move(notes), answer);
      return true;
    }
    if (command == "is_permission_granted") return answer.resolve(true), true;
    if (command == "request_permission" || command == "permission_state")
      return answer.resolve("granted"), true;
    if (command == "check_permissions") return answer.resolve(Json{{"display", "granted"}}), true;
    for (std::string_view known : empty_lists)
      if (command == known) return answer.resolve(Json::array()), true;
    for (std::string_view known : accepted)
      if (command == known) return answer.resolve_null(), true;
    return false;
  }

 private:
  Notifier& notifier() {
    if (!notifier_) notifier_ = std::make_unique<Notifier>(app_name_);
    return *notifier_;
  }

  std::string app_name_;
  Json settings_;
  std::unique_ptr<Notifier> notifier_;
};

}  // namespace

std::unique_ptr<Plugin> notification() {
  return std::make_unique<NotificationPlugin>();
}

}  // namespace deskview::plugins
