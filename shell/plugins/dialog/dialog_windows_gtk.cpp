// GTK message dialogs and the native file chooser. The call's answer lives in the signal
// closure: a dialog destroyed without a response drops it, and the call is rejected then.

#include <gtk/gtk.h>

#include <memory>

#include "calls/call_failures.hpp"
#include "deskview/json.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "plugins/common/gtk_window_gtk.hpp"
#include "plugins/dialog/dialog_windows.hpp"

namespace deskview::plugins::dialog_windows {
namespace {

using dialog_options::Buttons;
using dialog_options::FileChoice;
using dialog_options::Kind;

// Pending holds the call's Responder together with what the handler needs to shape the answer:
// `buttons` chooses between null and a boolean, and `multiple` chooses between one path and an
// array. Each instance is owned by its signal connection.
struct Pending {
  Responder answer;
  Buttons buttons = Buttons::ok;
  bool multiple = false;
};

// Runs once, when the signal connection is dropped. That happens when the dialog is destroyed,
// whether or not it ever responded, so the Responder is released here in either case.
void free_pending(gpointer data, GClosure*) {
  delete static_cast<Pending*>(data);
}

// Kind::info breaks out to the shared fallback after the switch, which also catches any value
// outside the four enumerators.
GtkMessageType message_type(Kind kind) {
  switch (kind) {
    case Kind::warning:
      return GTK_MESSAGE_WARNING;
    case Kind::error:
      return GTK_MESSAGE_ERROR;
    case Kind::question:
      return GTK_MESSAGE_QUESTION;
    case Kind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// Only the OK button yields GTK_RESPONSE_OK. Cancel, Escape or closing the window give other codes
// and so answer false. With Buttons::ok, the answer is null whatever the response.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  const Pending& pending = *static_cast<Pending*>(data);
  settle_later(pending.answer, [&] {
    if (pending.buttons == Buttons::ok)
      pending.answer.resolve_null();
    else
      pending.answer.resolve(Json(response == GTK_RESPONSE_OK));
  });
  // Destroying the dialog drops the connection and frees Pending through free_pending, so the
  // answer is settled before this line.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Single choice: the filename, or null when the chooser has none. Several: an array that can be
// empty, with each name copied into the Json before the list is freed.
Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    const gtk::GCharPtr name(gtk_file_chooser_get_filename(chooser));
    return name ? Json(name.get()) : Json();
  }
  Json paths = Json::array();
  const gtk::GStringListPtr names(gtk_file_chooser_get_filenames(chooser));
  for (GSList* item = names.get(); item; item = item->next)
    paths.push_back(static_cast<char*>(item->data));
  return paths;
}

// Any response other than GTK_RESPONSE_ACCEPT, such as cancel or close, answers null, even when
// several paths could have been chosen.
void on_file_response(GtkNativeDialog* native, gint response, gpointer data) {
  // The reference that choose_file left for this moment.
  const gtk::GObjectPtr<GtkNativeDialog> done(native);
  const Pending& pending = *static_cast<Pending*>(data);
  settle_later(pending.answer, [&] {
    if (response == GTK_RESPONSE_ACCEPT)
      pending.answer.resolve(chosen_paths(GTK_FILE_CHOOSER(native), pending.multiple));
    else
      pending.answer.resolve_null();
  });
}

// Starts the chooser in `path`: inside it for a folder, on it for a file (and with its name for
// a save), in its folder when it does not exist yet.
void apply_default_path(GtkFileChooser* chooser, const FileChoice& choice,
                        const std::string& path) {
  // Example for a non-folder "/home/u/report.txt": the folder is "/home/u" and the name is
  // "report.txt". The folder is applied only if it exists. A save always pre-fills the name, while
  // an open selects the file only when it exists.
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  const gtk::GCharPtr folder(g_path_get_dirname(path.c_str()));
  const gtk::GCharPtr name(g_path_get_basename(path.c_str()));
  if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.get());
  if (choice.save)
    gtk_file_chooser_set_current_name(chooser, name.get());
  else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
    gtk_file_chooser_select_filename(chooser, path.c_str());
}

// Without a display there is nothing to show a dialog on (a back end without windows).
bool refused_without_display(const Responder& answer) {
  // gdk_display_get_default gives null when GTK has no open display. The call is rejected before
  // any widget is created.
  if (gdk_display_get_default()) return false;
  answer.reject_message("no display to show a dialog on");
  return true;
}

}  // namespace

void show_message(const App& app, std::string_view parent, const dialog_options::Message& message,
                  Responder answer) {
  if (refused_without_display(answer)) return;
  GtkWindow* owner = gtk_window_of(app, parent);
  // GTK_BUTTONS_NONE lets the labels come from the message. The "%s" format keeps a "%" in the
  // text from being read as a directive.
  GtkWidget* dialog = gtk_message_dialog_new(
      owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(message.kind), GTK_BUTTONS_NONE, "%s", message.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), message.title.c_str());
  // Cancel is added before OK, so OK comes last in the button row.
  if (message.buttons != Buttons::ok)
    gtk_dialog_add_button(GTK_DIALOG(dialog), message.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), message.ok_label.c_str(), GTK_RESPONSE_OK);
  // Enter activates OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  // The connection owns the new Pending and frees it through free_pending. Ownership of the
  // Responder moves into it here.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                        new Pending{std::move(answer), message.buttons, false}, free_pending,
                        GConnectFlags(0));
  // Showing without running the dialog returns at once. The answer arrives later, in
  // on_message_response.
  gtk_widget_show(dialog);
}

void choose_file(const App& app, std::string_view parent, const FileChoice& choice,
                 Responder answer) {
  if (refused_without_display(answer)) return;
  // Save takes precedence over directory, so a choice with both set opens a save dialog.
  const GtkFileChooserAction action = choice.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : choice.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  // The creation reference is not released here. on_file_response adopts it and drops it after the
  // response.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      choice.title.c_str(), gtk_window_of(app, parent), action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, choice.multiple);
  // Asking before overwriting applies only to saves.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, choice.save);
  // Each filter becomes one named GtkFileFilter carrying all of its patterns, added in the order
  // given.
  for (const auto& filter : choice.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& pattern : filter.patterns)
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  if (choice.default_path) apply_default_path(chooser, choice, *choice.default_path);
  // The answer moves into Pending. `buttons` is unused for files, and `multiple` decides the
  // answer's shape.
  g_signal_connect_data(native, "response", G_CALLBACK(on_file_response),
                        new Pending{std::move(answer), Buttons::ok, choice.multiple}, free_pending,
                        GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace deskview::plugins::dialog_windows
