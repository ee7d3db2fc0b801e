// "app": what the application says about itself.

#include "deskview/context.hpp"
#include "services/builtin.hpp"
#include "shell_version.hpp"

namespace deskview::services {
namespace {

class AppService : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    const AppContext& context = call.app().context();
    const Responder& answer = call.responder();
    if (command == "name") return answer.resolve(context.package.name), true;
    if (command == "version") return answer.resolve(context.package.version.to_string()), true;
    if (command == "identifier") return answer.resolve(context.config.identifier), true;
    if (command == "runtime_version") return answer.resolve(std::string(shell_version)), true;
    // Not packaged: a build run from its build folder has no bundle type.
    if (command == "bundle_type") return answer.resolve(nullptr), true;
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> app_service() { return std::make_unique<AppService>(); }

}  // namespace deskview::services
