#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "deskview/acl.hpp"
#include "deskview/answer.hpp"
#include "deskview/app.hpp"
#include "deskview/args.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/result.hpp"

namespace deskview {

// One command of a plugin. A handler only answers: most return their answer; the few that
// answer later (a dialog, a notification) hand the responder on, and return only the failures
// they meet before that. It is handed the call's arguments with the command's name, which their
// error texts give.
class Command {
 public:
  using Now = std::function<Answer(Args& args, const Invoke& call, const acl::CallScopes& scopes)>;
  using Later = std::function<Result<void>(Args& args, const Invoke& call,
                                           const acl::CallScopes& scopes, const Responder& answer)>;

  explicit Command(Now handler) : now_(std::move(handler)) {}
  explicit Command(Later handler) : later_(std::move(handler)) {}

  // Runs the handler and settles `call` with what it answers.
  void answer(const Invoke& call, const acl::CallScopes& scopes) const;

 private:
  friend class Commands;

  std::string name_;
  Now now_;
  Later later_;
};

// A plugin's commands by name. The shell looks a call up here; a name that is missing is
// rejected before any handler runs. Handlers that need no arguments or no scopes may leave
// them out.
class Commands {
 public:
  template <class F>
  Commands& now(std::string name, F handler) {
    using acl::CallScopes;
    if constexpr (std::is_invocable_v<F&, Args&, const Invoke&, const CallScopes&>)
      return add(std::move(name), Command(Command::Now(std::move(handler))));
    else
      return add(
          std::move(name),
          Command(Command::Now([handler = std::move(handler)](Args& args, const Invoke& call,
                                                              const CallScopes& scopes) -> Answer {
            if constexpr (std::is_invocable_v<F&, Args&, const Invoke&>)
              return handler(args, call);
            else if constexpr (std::is_invocable_v<F&, const Invoke&, const CallScopes&>)
              return handler(call, scopes);
            else
              return handler(call);
          })));
  }
  template <class F>
  Commands& later(std::string name, F handler) {
    using acl::CallScopes;
    if constexpr (std::is_invocable_v<F&, Args&, const Invoke&, const CallScopes&,
                                      const Responder&>)
      return add(std::move(name), Command(Command::Later(std::move(handler))));
    else
      return add(
          std::move(name),
          Command(Command::Later([handler = std::move(handler)](
                                     Args& args, const Invoke& call, const CallScopes& scopes,
                                     const Responder& answer) -> Result<void> {
            if constexpr (std::is_invocable_v<F&, Args&, const Invoke&, const Responder&>)
              return handler(args, call, answer);
            else if constexpr (std::is_invocable_v<F&, const Invoke&, const CallScopes&,
                                                   const Responder&>)
              return handler(call, scopes, answer);
            else
              return handler(call, answer);
          })));
  }

  const Command* find(std::string_view name) const;

 private:
  Commands& add(std::string name, Command command);

  std::map<std::string, Command, std::less<>> commands_;
};

// A command group reached as "plugin:<name>|<command>": a plugin the program registers, or one
// of the shell's built-in services. Every method runs on the UI thread.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;
  // Once, while the application is built; `settings` is the plugin's entry of the
  // configuration's plugin settings, null when it has none.
  virtual Result<void> initialize(const App& app, const Json& settings) {
    (void)app;
    (void)settings;
    return {};
  }
  // A script to run at the start of every page, empty for none.
  virtual std::string page_script() const { return {}; }
  // Asked once, after initialize(). The handlers may keep `this`: the plugin outlives them.
  virtual Commands commands() = 0;
};

}  // namespace deskview
