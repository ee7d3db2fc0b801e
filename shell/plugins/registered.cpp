// The five plugins a program may register. Each answers the commands it has; until a command
// is built, the plugin says so instead of pretending.

#include "deskview/plugins.hpp"

namespace deskview::embedded {
extern const std::string_view link_click_js;
}

namespace deskview::plugins {
namespace {

class NamedPlugin : public Plugin {
 public:
  NamedPlugin(std::string name, std::string script = {})
      : name_(std::move(name)), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  Result<void> initialize(const App&, const Json& settings) override {
    settings_ = settings;
    return {};
  }
  std::string page_script() const override { return script_; }
  bool handle(std::string_view, Invoke&, const acl::CallScopes&) override { return false; }

 private:
  std::string name_;
  std::string script_;
  Json settings_;
};

}  // namespace

std::unique_ptr<Plugin> fs() { return std::make_unique<NamedPlugin>("fs"); }
std::unique_ptr<Plugin> dialog() { return std::make_unique<NamedPlugin>("dialog"); }
std::unique_ptr<Plugin> notification() { return std::make_unique<NamedPlugin>("notification"); }
std::unique_ptr<Plugin> haptics() { return std::make_unique<NamedPlugin>("haptics"); }

std::unique_ptr<Plugin> OpenerBuilder::build() const {
  return std::make_unique<NamedPlugin>("opener",
                                       open_links_ ? std::string(embedded::link_click_js) : "");
}

}  // namespace deskview::plugins
