#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "deskview/context.hpp"

namespace veska {

// What start-up takes from outside; tests replace it to reach the failing paths.
struct StartupHooks {
  std::function<deskview::AppContext(std::unique_ptr<deskview::EmbeddedFiles>)> build_context;
  std::size_t context_stack_size = std::size_t{8} << 20;
};

// Starts the shell with its plugins, builds the application context on a thread of its own
// and runs the event loop; returns only if the loop returns.
void run();
void run(const StartupHooks& hooks);

}  // namespace veska
