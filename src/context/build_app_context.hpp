#pragma once

#include <memory>

#include "deskview/context.hpp"

namespace veska {

// Builds the application context from the constants generated from config/. A value that
// does not parse is a fatal failure.
deskview::AppContext build_app_context(std::unique_ptr<deskview::EmbeddedFiles> assets);

}  // namespace veska
