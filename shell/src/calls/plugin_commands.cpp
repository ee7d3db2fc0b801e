/*
 * Runs a listed command for a call and keeps the registry from names to commands. A command has
 * either an immediate handler, whose result answers the responder, or a later one that takes the
 * responder and answers in its own time. If the later one cannot start, its error text rejects the
 * call.
 */
#include "deskview/fatal.hpp"
#include "deskview/plugin.hpp"

namespace deskview {

void Command::answer(const Invoke& call, const acl::CallScopes& scopes) const {
  Args args(name_, call.payload());
  // The immediate handler wins; the later one runs only when there is none.
  if (now_) return now_(args, call, scopes).give(call.responder());
  if (auto handed_on = later_(args, call, scopes, call.responder()); !handed_on)
    call.responder().reject_message(handed_on.error());
}

Commands& Commands::add(std::string name, Command command) {
  // One name, one handler: a second one would silently hide the first.
  if (commands_.contains(name)) fatal("the command " + name + " is listed twice");
  // The command keeps its own name, which Args carries when it runs.
  command.name_ = name;
  commands_.emplace(std::move(name), std::move(command));
  return *this;
}

const Command* Commands::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace deskview
