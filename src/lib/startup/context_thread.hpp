#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "deskview/context.hpp"

namespace veska {

using ContextBuilder =
    std::function<deskview::AppContext(std::unique_ptr<deskview::EmbeddedFiles>)>;

// Builds the context on a named thread with a stack of `stack_size` bytes and waits for it.
// A thread that cannot start is a fatal failure; a build that fails ends the process with
// exit code 101 after its report and one line of our own.
deskview::AppContext build_context_on_thread(const ContextBuilder& build,
                                             std::unique_ptr<deskview::EmbeddedFiles> assets,
                                             std::size_t stack_size);

}  // namespace veska
