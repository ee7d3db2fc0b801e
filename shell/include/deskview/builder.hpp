#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/context.hpp"
#include "deskview/invoke.hpp"
#include "deskview/plugin.hpp"
#include "deskview/result.hpp"

namespace deskview {

// Handles a page command that is no plugin command; returns false when it does not know the
// name (the call is then left unanswered and the bridge answers "Command {} not found").
using CommandHandler = std::function<bool(Invoke&)>;
// Runs once on the UI thread after the windows exist, before any page command arrives.
using SetupHook = std::function<Result<void>(const App&)>;

// Configures and runs the shell. Creating a builder makes the run's invoke key.
class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& add_plugin(std::unique_ptr<Plugin> plugin);
  Builder& on_command(CommandHandler handler);
  Builder& on_setup(SetupHook hook);

  // Builds the application and runs its event loop on the calling thread. Returns an error
  // when building fails; otherwise the process ends inside the loop (exit code 0 on close).
  Result<void> run(AppContext context) &&;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace deskview
