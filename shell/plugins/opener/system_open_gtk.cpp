// The desktop side of the opener: GIO's default handlers and the freedesktop file-manager
// interface on the session bus. Every callback answers exactly once.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include "deskview/fatal.hpp"
#include "gtk/gobject_ptr.hpp"
#include "plugins/opener/system_open.hpp"

namespace deskview::plugins::system_open {
namespace {

struct Reveal {
  Responder answer;
  std::string path;
};

std::string take_message(GError* failure) {
  std::string message = failure ? failure->message : "unknown failure";
  if (failure) g_error_free(failure);
  return message;
}

void launch(const std::string& uri, Responder answer) {
  GdkDisplay* display = gdk_display_get_default();
  gtk::GObjectPtr<GdkAppLaunchContext> context(display ? gdk_display_get_app_launch_context(display)
                                                       : nullptr);
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        run_guarded([&] {
          std::unique_ptr<Responder> answer(static_cast<Responder*>(data));
          GError* failure = nullptr;
          if (g_app_info_launch_default_for_uri_finish(result, &failure))
            answer->resolve_null();
          else
            answer->reject_message(take_message(failure));
        });
      },
      new Responder(std::move(answer)));
}

// No file manager took the request: open the folder that holds the item instead.
void open_parent(std::unique_ptr<Reveal> reveal) {
  gchar* parent = g_path_get_dirname(reveal->path.c_str());
  gchar* uri = g_filename_to_uri(parent, nullptr, nullptr);
  g_free(parent);
  if (!uri) return reveal->answer.reject_message("cannot reveal " + reveal->path);
  launch(uri, std::move(reveal->answer));
  g_free(uri);
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  run_guarded([&] {
    std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure);
    if (!reply) {
      g_clear_error(&failure);
      return open_parent(std::move(reveal));
    }
    g_variant_unref(reply);
    reveal->answer.resolve_null();
  });
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  run_guarded([&] {
    std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
    GError* failure = nullptr;
    gtk::GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &failure));
    gchar* uri = bus ? g_filename_to_uri(reveal->path.c_str(), nullptr, nullptr) : nullptr;
    g_clear_error(&failure);
    if (!uri) return open_parent(std::move(reveal));
    const gchar* uris[] = {uri, nullptr};
    g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                           "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_shown, reveal.release());
    g_free(uri);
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
