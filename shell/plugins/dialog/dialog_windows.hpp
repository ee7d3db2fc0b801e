#pragma once

#include <string_view>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "plugins/dialog/dialog_options.hpp"

// The dialogs themselves. Each is modal to the window labelled `parent`, returns at once and
// answers from its response: never a nested loop on the UI thread.
namespace deskview::plugins::dialog_windows {

// Answers null for one button, else true for OK or Yes and false for anything else.
void show_message(const App& app, std::string_view parent, const dialog_options::Message& message,
                  Responder answer);
// Answers the chosen path, an array of paths when several may be chosen, or null.
void choose_file(const App& app, std::string_view parent, const dialog_options::FileChoice& choice,
                 Responder answer);

}  // namespace deskview::plugins::dialog_windows
