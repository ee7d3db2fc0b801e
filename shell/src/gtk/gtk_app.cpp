/*
 * Runs the application on GTK: creates windows with their web views, looks them up by label, posts
 * work to the main loop and feeds queued events to the pages. The first window creates the one
 * WebKitWebContext, with a data folder taken from the first window profile, and every later web
 * view shares it. Events from any thread enter waiting_events_. On the UI thread, deliver_waiting
 * turns them into scripts through the listener table and waits until each one has run before it
 * takes the next batch. A round number sets apart completions from deliveries abandoned when a
 * window closed or a page's process ended.
 */
#include "gtk_app.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/os_error.hpp"
#include "deskview/fatal.hpp"
#include "glib_ptr.hpp"
#include "start_script.hpp"

namespace deskview::embedded {
extern const std::string_view start_js;
}

namespace deskview::gtk {
namespace {

// The folder where a web view keeps its stored data: the per-user data folder joined with
// the application identifier.
std::string profile_folder(const AppContext& context, const WindowProfile& profile) {
  // A profile's own folder wins over the per-user one.
  if (profile.data_directory) return *profile.data_directory;
  const GCharPtr path(
      g_build_filename(g_get_user_data_dir(), context.config.identifier.c_str(), nullptr));
  return path.get();
}

void apply_icon(GtkWindow* window, const IconView& icon) {
  // An empty pixel array leaves the window's icon unchanged.
  if (icon.rgba.empty()) return;
  // The pixels are constant data that outlive the window: no copy.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
  // The window keeps its own reference of the pixbuf, so dropping ours at the end of the scope
  // leaves the icon in place.
  gtk_window_set_icon(window, pixbuf.get());
}

void apply_profile(GtkWindow* window, const WindowProfile& profile) {
  gtk_window_set_title(window, profile.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(profile.width),
                              static_cast<int>(profile.height));
  GdkGeometry geometry{};
  int hints = 0;
  // Either bound alone sets the minimum hint, and the missing side gets 0.
  if (profile.min_width || profile.min_height) {
    geometry.min_width = static_cast<int>(profile.min_width.value_or(0));
    geometry.min_height = static_cast<int>(profile.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (profile.max_width || profile.max_height) {
    // A missing maximum side gets G_MAXINT16, the largest 16-bit value.
    geometry.max_width = static_cast<int>(profile.max_width.value_or(G_MAXINT16));
    geometry.max_height = static_cast<int>(profile.max_height.value_or(G_MAXINT16));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
  gtk_window_set_resizable(window, profile.resizable);
  gtk_window_set_decorated(window, profile.decorations);
  gtk_window_set_deletable(window, profile.closable);
  gtk_window_set_keep_above(window, profile.always_on_top);
  gtk_window_set_keep_below(window, profile.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, profile.skip_taskbar);
  gtk_window_set_accept_focus(window, profile.focusable);
  if (profile.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A position needs both coordinates; a profile with only one is not moved.
  if (profile.x && profile.y)
    gtk_window_move(window, static_cast<int>(*profile.x), static_cast<int>(*profile.y));
  if (profile.maximized) gtk_window_maximize(window);
  if (profile.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

Desktop* desktop_of(const App& app) {
  // dynamic_cast gives null when the core behind `app` is not a GtkAppCore.
  return dynamic_cast<Desktop*>(&detail::core_of(app));
}

GtkAppCore::GtkAppCore(AppContext context)
    : context_(std::move(context)), ui_thread_(std::this_thread::get_id()) {}

GtkAppCore::~GtkAppCore() = default;

std::shared_ptr<detail::WebviewCore> GtkAppCore::webview(std::string_view label) {
  // A closed window's web view stays in webviews_ (on_window_destroyed only forgets its widgets),
  // so the alive check keeps a reused label from finding it.
  for (const auto& webview : webviews_)
    if (webview->label() == label && webview->alive()) return webview;
  return nullptr;
}

GtkWebview* GtkAppCore::live_webview(std::string_view label) const {
  for (const auto& webview : webviews_)
    if (webview->alive() && webview->label() == label) return webview.get();
  return nullptr;
}

WebKitWebView* GtkAppCore::view(std::string_view label) const {
  const GtkWebview* webview = live_webview(label);
  return webview ? webview->view() : nullptr;
}

std::vector<WebviewLabels> GtkAppCore::webview_labels() const {
  std::vector<WebviewLabels> labels;
  for (const auto& webview : webviews_)
    if (webview->alive()) labels.push_back({webview->label(), webview->window_label()});
  return labels;
}

GtkWindow* GtkAppCore::window(std::string_view label) const {
  // When several live web views share a window label, the first one made gives the window.
  for (const auto& webview : webviews_)
    if (webview->alive() && webview->window_label() == label) return webview->window();
  return nullptr;
}

std::vector<std::string> GtkAppCore::window_labels() const {
  std::vector<std::string> labels;
  // Each window label is listed once, in order of its first live web view.
  for (const auto& webview : webviews_)
    if (webview->alive() &&
        std::find(labels.begin(), labels.end(), webview->window_label()) == labels.end())
      labels.push_back(webview->window_label());
  return labels;
}

GtkWebview* GtkAppCore::find(WebKitWebView* view) const {
  for (const auto& webview : webviews_)
    if (webview->view() == view) return webview.get();
  return nullptr;
}

void GtkAppCore::post(std::function<void()> task) {
  // GLib passes only a pointer, so the task is boxed; the destroy notify frees it after the idle
  // source has run once.
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        run_guarded([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkAppCore::deliver_event(std::optional<std::string> target, std::string event,
                               std::string payload_json) {
  const auto added =
      waiting_events_.add({std::move(target), std::move(event), std::move(payload_json)});
  if (added.overflow) {
    static constexpr std::string_view line =
        "Event queue overflow: events are dropped until the page takes those that wait\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  // Only an add that asks for a wake-up posts deliver_waiting, so events that arrive before it
  // runs share one batch.
  if (added.wake) post([this] { deliver_waiting(); });
}

void GtkAppCore::deliver_waiting() {
  const auto events = waiting_events_.take();
  if (events.empty()) return;
  // A new round makes delivered ignore completions from any earlier round.
  const std::uint64_t round = ++delivery_round_;
  deliveries_running_ = 0;
  for (const auto& delivery : listeners().deliveries(events)) {
    GtkWebview* webview = live_webview(delivery.webview);
    // eval_then refuses a dead or uncommitted web view; such a delivery is not counted and not
    // waited for.
    if (webview && webview->eval_then(delivery.script, [this, round] { delivered(round); }))
      ++deliveries_running_;
  }
  // Nobody to wait for: the next events, if any, at the next turn.
  if (deliveries_running_ == 0) post([this] { deliver_waiting(); });
}

void GtkAppCore::delivered(std::uint64_t round) {
  // A stale round or a surplus completion changes nothing. With three deliveries running, the
  // counter goes 3, 2, 1, 0, and the last completion takes the next batch at once.
  if (round != delivery_round_ || deliveries_running_ == 0) return;
  if (--deliveries_running_ == 0) deliver_waiting();
}

void GtkAppCore::abandon_deliveries() {
  if (deliveries_running_ == 0) return;
  // Bumping the round makes late completions of the abandoned scripts fail delivered's check.
  ++delivery_round_;
  deliveries_running_ = 0;
  // Posted, not called, so the next batch goes out on a later turn of the loop.
  post([this] { deliver_waiting(); });
}

void GtkAppCore::page_process_ended(std::string_view label) {
  // The document is forgotten before the deliveries are abandoned, so the batch that
  // abandon_deliveries posts is built after that.
  forget_document(label);
  abandon_deliveries();
}

void GtkAppCore::start(std::unique_ptr<Bridge> bridge, std::string page_scripts) {
  // Must run before create_window, which reads the key through bridge_.
  bridge_ = std::move(bridge);
  page_scripts_ = std::move(page_scripts);
}

Result<WebKitWebContext*> GtkAppCore::web_context() {
  // Made once: later windows share this context, and their own profile folders are never
  // consulted.
  if (web_context_) return web_context_.get();
  // With no window profiles, a default profile chooses the folder.
  const std::string folder = profile_folder(context_, context_.config.app.windows.empty()
                                                          ? WindowProfile{}
                                                          : context_.config.app.windows.front());
  // Mode 0700 lets only the owner read, write or enter the folder, which exists before the data
  // manager points at it.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return error("cannot create the web view's profile folder " + folder + ": " +
                 base::errno_message(errno));
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", folder.c_str(), nullptr));
  web_context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  // The schemes are registered on the context before any web view can use it.
  register_schemes(web_context_.get(), *this);
  return web_context_.get();
}

std::string GtkAppCore::start_address(const WindowProfile& profile) const {
  // An external address is loaded as given; any other address resolves against the dev server's
  // address or the shell's own origin.
  if (profile.url.kind == WebviewUrl::Kind::external) return profile.url.value;
  const auto& dev = context_.config.build.dev_url;
  const std::string base = dev ? dev->text : "deskview://app/";
  // "index.html" names the base address itself.
  if (profile.url.value.empty() || profile.url.value == "index.html") return base;
  const std::string& path = profile.url.value;
  if (path.front() == '/') {
    const auto authority_end = base.find('/', base.find("://") + 3);
    return base.substr(0, authority_end) + path;
  }
  return base.substr(0, base.rfind('/') + 1) + path;
}

Result<void> GtkAppCore::create_window(const WindowProfile& profile) {
  auto context = web_context();
  if (!context) return std::move(context).take_error();

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string start =
      fill_start_script(embedded::start_js, bridge_->key().text(), profile.label, profile.label);
  for (const std::string* source : {&start, static_cast<const std::string*>(&page_scripts_)}) {
    // An empty source adds no script.
    if (source->empty()) continue;
    const GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.value(),
                                            "user-content-manager", content.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // The inspector is enabled on every window, whatever its profile says.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_javascript(settings, !profile.javascript_disabled);
  if (profile.user_agent) webkit_settings_set_user_agent(settings, profile.user_agent->c_str());

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_profile(window, profile);
  apply_icon(window, context_.default_window_icon);
  // A box around the view leaves room for a menu bar above it.
  GtkWidget* content_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(content_box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), content_box);

  auto webview = std::make_shared<GtkWebview>(profile.label, window, view, *this);
  // open_windows_ counts the windows made here, and on_window_destroyed counts them down.
  webviews_.push_back(webview);
  ++open_windows_;
  // `this` is the handler's data, so the core must outlive every window it creates.
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
  webview->load(start_address(profile));
  // A hidden window still loads its page.
  if (profile.visible) gtk_widget_show_all(GTK_WIDGET(window));
  return {};
}

void GtkAppCore::on_window_destroyed(GtkWidget* window, gpointer data) {
  run_guarded([&] {
    auto* self = static_cast<GtkAppCore*>(data);
    // Several web views may share a window, so the whole list is searched and each match is
    // forgotten.
    for (const auto& webview : self->webviews_)
      if (webview->window() == GTK_WINDOW(window)) {
        self->forget_document(webview->label());
        webview->forget_widgets();
        self->abandon_deliveries();
      }
    // Closing the last window ends the application.
    if (--self->open_windows_ == 0) gtk_main_quit();
  });
}

}  // namespace deskview::gtk
