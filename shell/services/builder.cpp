// The builder's portable half; the back end's start-up runs it (Builder::run).

#include "builder_state.hpp"
#include "services/builtin.hpp"

namespace deskview {

// The built-in services come first, so the program's plugins follow them.
Builder::Builder() : state_(std::make_unique<State>()) {
  state_->groups = services::make_builtin_services();
}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::add_plugin(std::unique_ptr<Plugin> plugin) {
  state_->groups.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::on_command(CommandHandler handler) {
  state_->handler = std::move(handler);
  return *this;
}

Builder& Builder::on_setup(SetupHook hook) {
  state_->setup = std::move(hook);
  return *this;
}

}  // namespace deskview
