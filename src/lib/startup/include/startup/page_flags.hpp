#pragma once

#include <string_view>

#include "deskview/app.hpp"
#include "deskview/result.hpp"

namespace veska {

// Tells the page that it runs inside the desktop program.
inline constexpr std::string_view PAGE_FLAGS_SCRIPT =
    "window.__VESKA_DESKTOP__ = true; window.__VESKA_NATIVE__ = true; "
    "window.__VESKA_PLATFORM__ = 'deskview';";

// The setup hook: evaluates the page flags once in the window "main". A missing window is a
// fatal failure; a failed evaluation is ignored.
deskview::Result<void> setup_main_window(const deskview::App& app);

}  // namespace veska
