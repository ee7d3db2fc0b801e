// The desktop side of the opener: GIO's default handlers and the freedesktop file-manager
// interface on the session bus. Every callback answers exactly once.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include "calls/call_failures.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "plugins/opener/system_open.hpp"

namespace deskview::plugins::system_open {
namespace {

struct Reveal {
  Responder answer;
  std::string path;
};

void launch(const std::string& uri, Responder answer) {
  GdkDisplay* display = gdk_display_get_default();
  gtk::GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display)
                                                       : nullptr);
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Responder> answer(static_cast<Responder*>(data));
        settle_later(*answer, [&] {
          gtk::GErrorPtr failure;
          if (g_app_info_launch_default_for_uri_finish(result, failure.out()))
            answer->resolve_null();
          else
            answer->reject_message(failure.message("unknown failure"));
        });
      },
      new Responder(std::move(answer)));
}

// No file manager took the request: open the folder that holds the item instead.
void open_parent(std::unique_ptr<Reveal> reveal) {
  const gtk::GCharPtr parent(g_path_get_dirname(reveal->path.c_str()));
  const gtk::GCharPtr uri(g_filename_to_uri(parent.get(), nullptr, nullptr));
  if (!uri) return reveal->answer.reject_message("cannot reveal " + reveal->path);
  launch(uri.get(), std::move(reveal->answer));
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  const Responder answer = reveal->answer;  // outlives `reveal`, which the body may hand on
  settle_later(answer, [&] {
    // Why no file manager answered is of no use: the fallback follows either way.
    const gtk::GVariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
    if (!reply) return open_parent(std::move(reveal));
    reveal->answer.resolve_null();
  });
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  const Responder answer = reveal->answer;  // outlives `reveal`, which the body may hand on
  settle_later(answer, [&] {
    gtk::GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
    const gtk::GCharPtr uri(bus ? g_filename_to_uri(reveal->path.c_str(), nullptr, nullptr)
                                : nullptr);
    if (!uri) return open_parent(std::move(reveal));
    const gchar* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                           "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_shown, reveal.release());
  });
}

}  // namespace

void open_url(const App&, std::string url, Responder answer) {
  launch(url, std::move(answer));
}

void reveal(const App&, std::string path, Responder answer) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Reveal{std::move(answer), std::move(path)});
}

}  // namespace deskview::plugins::system_open
