// "resources": releases anything a page holds by id (images, menus, menu items).

#include "app_core.hpp"
#include "calls/call_args.hpp"
#include "services/builtin.hpp"

namespace deskview::services {
namespace {

class ResourcesService : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }

  Commands commands() override { return Commands().now("close", &close); }

 private:
  // "rid" is read as an id and handed to the core's resource table. A false result from close
  // becomes an error naming the id. Success answers null.
  static Answer close(Args& call_args, const Invoke& call) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto rid = args.value().id("rid");
    if (!rid) return std::move(rid).take_error();
    if (!detail::core_of(call.app()).resources().close(rid.value()))
      return error("no resource with the id " + std::to_string(rid.value()));
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<Plugin> resources_service() {
  return std::make_unique<ResourcesService>();
}

}  // namespace deskview::services
