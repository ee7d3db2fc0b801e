// The menu service's desktop side: GtkMenuBar on a window, GtkMenu at the pointer.

#include <map>
#include <unordered_map>

#include "deskview/fatal.hpp"
#include "gtk/desktop.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "services/builtin.hpp"
#include "services/menu/accelerator.hpp"
#include "services/menu/menu_system.hpp"

namespace deskview::services {
namespace {

// Icon side in logical pixels. Icon items request an image box this size even when they have no
// picture.
constexpr int icon_size = 16;

class GtkMenuSystem;

// What an item's "activate" handler needs; freed with the handler.
struct Binding {
  GtkMenuSystem* system;
  // Holding the node keeps it alive for as long as the handler stays connected, even after the
  // page's menu lets go of it.
  std::shared_ptr<MenuNode> node;
  // Label of the window the item was built for; predefined actions act on that window.
  std::string window;
};

struct WindowMenu {
  std::shared_ptr<MenuNode> menu;
  bool stale = false;  // drawn before a change to what it holds
  // Owned by the box it is packed into; render destroys it before building the next one.
  GtkWidget* bar = nullptr;
  // Added to the window. It is replaced on every render, so the shortcuts of items that are no
  // longer drawn stop working.
  gtk::GObjectPtr<GtkAccelGroup> keys;
};

// Shortcuts for predefined items that have no accelerator of their own: Control with "w" or "q".
// Every other predefined item gets none.
std::optional<Accelerator> default_accelerator(PredefinedItem item) {
  if (item == PredefinedItem::close_window) return Accelerator{true, false, false, false, "w"};
  if (item == PredefinedItem::quit) return Accelerator{true, false, false, false, "q"};
  return std::nullopt;
}

// Past this many pixels a side per icon pixel, the image is first sampled down: filtering
// every pixel of a large image would cost a second where a 16-pixel icon needs a few thousand.
constexpr int icon_samples = 16;

// The icon at menu size, read from the image's pixels in place.
gtk::GObjectPtr<GdkPixbuf> icon_pixbuf(const Image& image) {
  // The pixbuf wraps the RGBA buffer in place, with no destroy function, so `full` must not
  // outlive the image. Only the scaled copy that is returned survives this call.
  const int image_width = int(image.width()), image_height = int(image.height());
  gtk::GObjectPtr<GdkPixbuf> full(gdk_pixbuf_new_from_data(image.rgba().data(), GDK_COLORSPACE_RGB,
                                                           TRUE, 8, image_width, image_height,
                                                           image_width * 4, nullptr, nullptr));
  // For example, a 400×100 image has ratio 4, so the icon is 16×4. The sampling limit is 256×64,
  // which is smaller than the image, so it is first cut to 256×64 by nearest neighbour and then
  // filtered down to 16×4. A 10×10 image is scaled straight to 16×16.
  const double ratio = double(image_width) / image_height;
  const int width = ratio >= 1 ? icon_size : std::max(1, int(icon_size * ratio));
  const int height = ratio >= 1 ? std::max(1, int(icon_size / ratio)) : icon_size;
  const int sampled_width = std::min(image_width, width * icon_samples);
  const int sampled_height = std::min(image_height, height * icon_samples);
  if (sampled_width < image_width || sampled_height < image_height)
    full.reset(
        gdk_pixbuf_scale_simple(full.get(), sampled_width, sampled_height, GDK_INTERP_NEAREST));
  return gtk::GObjectPtr<GdkPixbuf>(
      gdk_pixbuf_scale_simple(full.get(), width, height, GDK_INTERP_BILINEAR));
}

// An image at menu size, made once and kept while the image lives.
struct ScaledIcon {
  std::weak_ptr<const Image> image;
  gtk::GObjectPtr<GdkPixbuf> pixbuf;
};

class GtkMenuSystem : public MenuSystem {
 public:
  explicit GtkMenuSystem(gtk::Desktop& desktop) : desktop_(desktop) {}
  // Cancels the pending idle redraw, whose callback holds a raw pointer to this object, and
  // destroys any open pop-up.
  ~GtkMenuSystem() override {
    if (redraw_) g_source_remove(redraw_);
    close_popup();
  }
  GtkMenuSystem(const GtkMenuSystem&) = delete;
  GtkMenuSystem& operator=(const GtkMenuSystem&) = delete;

  bool has_window(std::string_view label) const override {
    return desktop_.window(label) != nullptr;
  }

  // The bar is packed into the web view's parent, so that parent must be a GtkBox. The bar is
  // drawn at once rather than at idle, after the cache entries of freed images are dropped.
  Result<void> set_window_menu(std::string_view label, std::shared_ptr<MenuNode> menu) override {
    WebKitWebView* view = desktop_.view(label);
    GtkWidget* holder = view ? gtk_widget_get_parent(GTK_WIDGET(view)) : nullptr;
    if (!holder || !GTK_IS_BOX(holder)) return error("the window has no place for a menu bar");
    // operator[] creates the entry on first use. Reusing it keeps the old bar and key group, so
    // render can remove them.
    WindowMenu& shown = bars_[std::string(label)];
    shown.menu = std::move(menu);
    forget_dead_icons();
    render(std::string(label), shown);
    return {};
  }

  // `at` is in physical pixels and is divided by the scale factor: (300, 200) at scale 2 becomes
  // (150, 100). Without it, the pointer's position in the window is used; with neither, the
  // window's top-left corner.
  Result<void> popup(std::string_view label, std::shared_ptr<MenuNode> menu,
                     std::optional<PhysicalPoint> at) override {
    GtkWidget* window = GTK_WIDGET(desktop_.window(label));
    GdkWindow* surface = gtk_widget_get_window(window);
    if (!surface || !gtk_widget_get_mapped(window)) return error("the window is not on screen");
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GdkRectangle point{0, 0, 1, 1};
    if (at) {
      const double scale = gtk_widget_get_scale_factor(window);
      point.x = int(at->x / scale);
      point.y = int(at->y / scale);
    } else if (pointer) {
      gdk_window_get_device_position(surface, pointer, &point.x, &point.y, nullptr);
    }
    // One pop-up at a time: each left open is a mapped window the desktop keeps.
    close_popup();
    forget_dead_icons();
    // The keys shown beside items do nothing in a pop-up: its group belongs to no window.
    gtk::GObjectPtr<GtkAccelGroup> keys(gtk_accel_group_new());
    GtkWidget* shell = build_menu(*menu, std::string(label), keys.get());
    popup_ = shell;
    // The weak pointer clears popup_ when GTK destroys the menu, including the deferred destroy
    // from on_popup_closed, so close_popup never touches a freed widget.
    g_object_add_weak_pointer(G_OBJECT(shell), reinterpret_cast<gpointer*>(&popup_));
    // The item labels still talk to the group while the menu is torn down: it lives as long.
    g_object_set_data_full(G_OBJECT(shell), "deskview-keys", g_object_ref(keys.get()),
                           g_object_unref);
    gtk_menu_attach_to_widget(GTK_MENU(shell), window, nullptr);
    g_signal_connect(shell, "deactivate", G_CALLBACK(on_popup_closed), nullptr);
    gtk_widget_show_all(shell);
    // A command call is no input event, so the menu gets one to take its pointer grab from.
    const gtk::GlibPtr<GdkEvent, gdk_event_free> trigger(gdk_event_new(GDK_BUTTON_PRESS));
    // gdk_event_free unrefs the event's window, hence the extra reference taken here.
    trigger->button.window = GDK_WINDOW(g_object_ref(surface));
    trigger->button.time = GDK_CURRENT_TIME;
    if (pointer) gdk_event_set_device(trigger.get(), pointer);
    // The 1×1 rectangle at `point` anchors the menu's top-left corner at that point.
    gtk_menu_popup_at_rect(GTK_MENU(shell), surface, &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger.get());
    return {};
  }

  // Changes that come together are drawn once, when the loop is next idle.
  void refresh(const MenuNode& changed) override {
    bool seen = false;
    for (auto& [label, shown] : bars_)
      if (shown.menu->draws(changed)) seen = shown.stale = true;
    if (!seen || redraw_) return;
    redraw_ = g_idle_add(
        [](gpointer self) -> gboolean {
          run_guarded([&] {
            auto& system = *static_cast<GtkMenuSystem*>(self);
            // Cleared before redrawing, so a refresh made during the redraw can schedule another
            // one.
            system.redraw_ = 0;
            system.redraw();
          });
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Destroys a closed pop-up once, after the chosen item's handler ran: GTK deactivates the
  // menu before it activates the item.
  static void on_popup_closed(GtkWidget* menu, gpointer) {
    g_signal_handlers_disconnect_by_func(menu, reinterpret_cast<gpointer>(on_popup_closed),
                                         nullptr);
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer m) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(m));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(menu), g_object_unref);
  }

  // For a check item, GTK has already toggled the widget, so the node takes its new state before
  // anything else runs. Nodes that hold items never get here, because build_item connects no
  // handler to them. Other non-predefined items deliver menu_event with the node's id encoded as
  // JSON text.
  void activated(GtkMenuItem* item, Binding& binding) {
    MenuNode& node = *binding.node;
    if (node.kind == MenuKind::check)
      node.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
    if (node.kind == MenuKind::predefined)
      perform(node.predefined, binding.window);
    else
      desktop_.deliver_event(std::nullopt, std::string(menu_event), json_text(node.id));
  }

 private:
  // Only stale bars are rebuilt; cache entries of freed images are dropped first.
  void redraw() {
    forget_dead_icons();
    for (auto it = bars_.begin(); it != bars_.end();) {
      if (!desktop_.window(it->first)) {
        it = bars_.erase(it);  // the window and its bar are gone
        continue;
      }
      if (it->second.stale) render(it->first, it->second);
      ++it;
    }
  }

  // Closes and destroys the open pop-up, if any.
  void close_popup() {
    // The weak pointer is removed before the destroy, so popup_ is not written again while the
    // widget goes away.
    if (!popup_) return;
    GtkWidget* menu = popup_;
    g_object_remove_weak_pointer(G_OBJECT(menu), reinterpret_cast<gpointer*>(&popup_));
    popup_ = nullptr;
    gtk_menu_popdown(GTK_MENU(menu));
    gtk_widget_destroy(menu);
  }

  // Releases the scaled pixbufs of images that no longer exist.
  void forget_dead_icons() {
    std::erase_if(icons_, [](const auto& entry) { return entry.second.image.expired(); });
  }

  // The image at menu size, scaled the first time an item shows it.
  GdkPixbuf* scaled_icon(const std::shared_ptr<const Image>& image) {
    // Entries are keyed by address and hold only a weak pointer, so the cache keeps no image
    // alive.
    ScaledIcon& icon = icons_[image.get()];
    // The address may be that of a dead image's successor.
    if (!icon.pixbuf || icon.image.lock() != image) icon = {image, icon_pixbuf(*image)};
    return icon.pixbuf.get();
  }

  // The old bar is destroyed and its key group removed from the window before the new ones are
  // made. The new bar is packed into the box and then moved to position 0, which places it above
  // the web view.
  void render(const std::string& label, WindowMenu& shown) {
    shown.stale = false;
    GtkWindow* window = desktop_.window(label);
    GtkWidget* holder = gtk_widget_get_parent(GTK_WIDGET(desktop_.view(label)));
    if (shown.bar) gtk_widget_destroy(shown.bar);
    if (shown.keys) gtk_window_remove_accel_group(window, shown.keys.get());
    shown.keys.reset(gtk_accel_group_new());
    gtk_window_add_accel_group(window, shown.keys.get());
    shown.bar = gtk_menu_bar_new();
    for (const auto& child : shown.menu->items())
      gtk_menu_shell_append(GTK_MENU_SHELL(shown.bar), build_item(child, label, shown.keys.get()));
    gtk_box_pack_start(GTK_BOX(holder), shown.bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(holder), shown.bar, 0);
    gtk_widget_show_all(shown.bar);
  }

  // Every nested menu shares the same group, so the shortcuts of items deep in submenus are bound
  // together with the top-level ones.
  GtkWidget* build_menu(const MenuNode& node, const std::string& window, GtkAccelGroup* keys) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), keys);
    for (const auto& child : node.items())
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(child, window, keys));
    return menu;
  }

  // A Separator becomes a plain separator with no handler. A node that holds items gets a submenu
  // and no handler or shortcut of its own. A node's own accelerator takes the place of the
  // predefined default. One that fails to parse is skipped, and one GTK cannot turn into a key
  // (key 0) is not added.
  GtkWidget* build_item(const std::shared_ptr<MenuNode>& node, const std::string& window,
                        GtkAccelGroup* keys) {
    if (node->kind == MenuKind::predefined && node->predefined == PredefinedItem::separator)
      return gtk_separator_menu_item_new();
    GtkWidget* item = nullptr;
    if (node->kind == MenuKind::check) {
      item = gtk_check_menu_item_new_with_label(node->text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
    } else if (node->kind == MenuKind::icon) {
      item = icon_item(*node);
    } else {
      item = gtk_menu_item_new_with_label(node->text.c_str());
    }
    gtk_widget_set_sensitive(item, node->enabled);
    if (node->holds_items()) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(*node, window, keys));
      return item;
    }
    std::optional<Accelerator> keys_of_item;
    if (node->accelerator) {
      if (auto parsed = parse_accelerator(*node->accelerator)) keys_of_item = parsed.value();
    } else if (node->kind == MenuKind::predefined) {
      keys_of_item = default_accelerator(node->predefined);
    }
    if (keys_of_item) {
      guint key = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(keys_of_item->gtk_text().c_str(), &key, &modifiers);
      if (key)
        gtk_widget_add_accelerator(item, "activate", keys, key, modifiers, GTK_ACCEL_VISIBLE);
    }
    // Each connection gets its own Binding, which the destroy notify frees when the handler is
    // disconnected or the item is destroyed.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer data) {
          run_guarded([&] {
            auto* binding = static_cast<Binding*>(data);
            binding->system->activated(activated, *binding);
          });
        }),
        new Binding{this, node, window},
        [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags(0));
    return item;
  }

  // An image and an accel label are built in a row. The label is tied to the item, so it shows the
  // item's shortcut just as a plain labelled item would.
  GtkWidget* icon_item(const MenuNode& node) {
    GtkWidget* item = gtk_menu_item_new();
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* image =
        node.icon ? gtk_image_new_from_pixbuf(scaled_icon(node.icon)) : gtk_image_new();
    gtk_widget_set_size_request(image, icon_size, icon_size);
    GtkWidget* label = gtk_accel_label_new(node.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), row);
    return item;
  }

  // Does nothing if the window or its view has gone by the time the item is chosen. Quit asks each
  // open window to close, one by one.
  void perform(PredefinedItem action, const std::string& label) {
    GtkWindow* window = desktop_.window(label);
    WebKitWebView* view = desktop_.view(label);
    if (!window || !view) return;
    auto edit = [&](const char* command) {
      webkit_web_view_execute_editing_command(view, command);
    };
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    // When there is no GDK window yet, the state is 0, so Maximize and Fullscreen then turn their
    // state on.
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
    switch (action) {
      case PredefinedItem::separator:
        break;
      case PredefinedItem::undo:
        edit(WEBKIT_EDITING_COMMAND_UNDO);
        break;
      case PredefinedItem::redo:
        edit(WEBKIT_EDITING_COMMAND_REDO);
        break;
      case PredefinedItem::cut:
        edit(WEBKIT_EDITING_COMMAND_CUT);
        break;
      case PredefinedItem::copy:
        edit(WEBKIT_EDITING_COMMAND_COPY);
        break;
      case PredefinedItem::paste:
        edit(WEBKIT_EDITING_COMMAND_PASTE);
        break;
      case PredefinedItem::select_all:
        edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
      case PredefinedItem::minimize:
        gtk_window_iconify(window);
        break;
      case PredefinedItem::maximize:
        if (state & GDK_WINDOW_STATE_MAXIMIZED)
          gtk_window_unmaximize(window);
        else
          gtk_window_maximize(window);
        break;
      case PredefinedItem::fullscreen:
        if (state & GDK_WINDOW_STATE_FULLSCREEN)
          gtk_window_unfullscreen(window);
        else
          gtk_window_fullscreen(window);
        break;
      case PredefinedItem::close_window:
        gtk_window_close(window);
        break;
      case PredefinedItem::quit:
        for (const std::string& open : desktop_.window_labels())
          if (GtkWindow* w = desktop_.window(open)) gtk_window_close(w);
        break;
    }
  }

  gtk::Desktop& desktop_;
  // One entry for each window label that has been given a menu bar.
  std::map<std::string, WindowMenu> bars_;
  GtkWidget* popup_ = nullptr;  // the open pop-up; cleared when GTK destroys it
  guint redraw_ = 0;            // the pending redraw of the menu bars
  // Scaled icons, keyed by the image's address.
  std::unordered_map<const Image*, ScaledIcon> icons_;
};

}  // namespace

// The factory captures the desktop by reference, so the desktop must outlive every menu system it
// makes.
std::unique_ptr<Plugin> menu_service(gtk::Desktop& desktop) {
  return make_menu_service([&desktop](const App&) -> std::unique_ptr<MenuSystem> {
    return std::make_unique<GtkMenuSystem>(desktop);
  });
}

}  // namespace deskview::services
