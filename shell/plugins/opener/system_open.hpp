#pragma once

#include <string>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"

// What the opener asks of the desktop. Both return at once and answer later, null on success.
namespace deskview::plugins::system_open {

// Hands `url` to the desktop's default handler for its scheme.
void open_url(const App& app, std::string url, Responder answer);
// Shows `path` selected in the file manager, or opens its folder when no file manager offers
// that.
void reveal(const App& app, std::string path, Responder answer);

}  // namespace deskview::plugins::system_open
