#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "deskview/app.hpp"

namespace deskview::plugins {

// The GTK window labelled `label`, or null when there is none (or no GTK back end). UI thread.
GtkWindow* gtk_window_of(const App& app, std::string_view label);

}  // namespace deskview::plugins
