// "notification": desktop notifications. A desktop asks no permission and keeps no channels,
// no schedule and no list of what it shows, so those commands answer what is true here.

#include <array>

#include "calls/call_args.hpp"
#include "deskview/context.hpp"
#include "deskview/plugins.hpp"
#include "plugins/notification/notifier.hpp"

namespace deskview::plugins {
namespace {

// Commands that change nothing on a desktop and succeed with null.
constexpr std::array<std::string_view, 6> accepted{
    "cancel",         "remove_active", "register_action_types", "register_listener",
    "create_channel", "delete_channel"};
// Commands whose answer is an empty list: nothing pending, active or grouped.
constexpr std::array<std::string_view, 3> empty_lists{"get_pending", "get_active", "list_channels"};

// Reads one note from the call's arguments: a title, body or icon of the wrong type fails the
// call, a missing title becomes `default_title`, a missing body an empty text, and the icon stays
// absent unless given. For {"body": "Done"} the note has the default title, body "Done" and no
// icon.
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

Result<std::vector<Note>> read_batch(const CallArgs& args, const std::string& default_title) {
  auto list = args.value("notifications");
  if (!list) return std::move(list).take_error();
  // Every item is checked before any is shown, so one bad item fails the whole batch; an empty
  // array gives no notes, and the notifier then answers null without showing anything.
  if (!list.value()->is_array())
    return args.invalid("notifications",
                        "expected an array of {title, body}, got " + describe_json(*list.value()));
  std::vector<Note> notes;
  for (const Json& item : *list.value()) {
    if (!item.is_object())
      return args.invalid("notifications",
                          "expected an object {title, body}, got " + describe_json(item));
    // Each object is read as the arguments of the same command, so its errors carry that command's
    // name.
    auto note = read_note(CallArgs(item, args.command()), default_title);
    if (!note) return std::move(note).take_error();
    notes.push_back(std::move(note).value());
  }
  return notes;
}

class NotificationPlugin : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }

  Result<void> initialize(const App& app, const Json& settings) override {
    // The product name is both the default title and the name the notifier registers with, so this
    // must run before the first show creates the notifier.
    app_name_ = app.context().config.product_name;
    settings_ = settings;
    return {};
  }

  Commands commands() override {
    Commands table;
    // The three names share one handler; show tells a batch from a single note by the command
    // name.
    for (std::string_view command : {"notify", "show", "batch"})
      table.later(std::string(command), [this](Args& args, const Invoke&, const Responder& answer) {
        return show(args, answer);
      });
    table.now("is_permission_granted", [](const Invoke&) -> Answer { return true; })
        .now("request_permission", [](const Invoke&) -> Answer { return "granted"; })
        .now("permission_state", [](const Invoke&) -> Answer { return "granted"; })
        .now("check_permissions", [](const Invoke&) -> Answer {
          return Json{{"display", "granted"}};
        });
    for (std::string_view command : empty_lists)
      table.now(std::string(command), [](const Invoke&) -> Answer { return Json::array(); });
    for (std::string_view command : accepted)
      table.now(std::string(command), [](const Invoke&) -> Answer { return nullptr; });
    return table;
  }

 private:
  // Argument errors come back here, before anything is queued; on success the notifier answers
  // through `answer` later and the call itself returns no error.
  Result<void> show(const Args& call_args, const Responder& answer) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    std::vector<Note> notes;
    if (call_args.command() == "batch") {
      auto batch = read_batch(args.value(), app_name_);
      if (!batch) return std::move(batch).take_error();
      notes = std::move(batch).value();
    } else {
      auto note = read_note(args.value(), app_name_);
      if (!note) return std::move(note).take_error();
      notes.push_back(std::move(note).value());
    }
    notifier().show(std::move(notes), answer);
    return {};
  }

  Notifier& notifier() {
    // Created on first use, so the worker and the libnotify setup come only once a notification is
    // shown.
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
