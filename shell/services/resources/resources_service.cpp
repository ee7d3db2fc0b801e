// "resources": releases anything a page holds by id (images, menus, menu items).

#include "app_core.hpp"
#include "services/builtin.hpp"
#include "services/call_args.hpp"

namespace deskview::services {
namespace {

class ResourcesService : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    if (command != "close") return false;
    const Responder& answer = call.responder();
    auto args = CallArgs::of(call, command);
    if (!args) return answer.reject_message(args.error()), true;
    auto rid = args.value().id("rid");
    if (!rid) return answer.reject_message(rid.error()), true;
    if (!call.app().core().resources().close(rid.value()))
      return answer.reject_message("no resource with the id " + std::to_string(rid.value())), true;
    answer.resolve_null();
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> resources_service() {
  return std::make_unique<ResourcesService>();
}

}  // namespace deskview::services
