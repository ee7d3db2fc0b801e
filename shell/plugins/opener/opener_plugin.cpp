// "opener": hands web, mail and phone addresses to the desktop, and shows files in the file
// manager. With link handling on, its page script sends new-window links the same way.

#include <sys/stat.h>

#include "calls/call_args.hpp"
#include "deskview/plugins.hpp"
#include "plugins/opener/system_open.hpp"
#include "plugins/opener/url_scope.hpp"

namespace deskview::embedded {
extern const std::string_view link_click_js;
}

namespace deskview::plugins {
namespace {

class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(bool open_links) : open_links_(open_links) {}

  std::string_view name() const override { return "opener"; }
  std::string page_script() const override {
    return open_links_ ? std::string(embedded::link_click_js) : std::string();
  }

  Commands commands() override {
    return Commands().later("open_url", &open_url).later("reveal_item_in_dir", &reveal_item_in_dir);
  }

 private:
  static Result<void> open_url(Args& call_args, const Invoke& call, const acl::CallScopes& scopes,
                               const Responder& answer) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto url = args.value().string("url");
    if (!url) return std::move(url).take_error();
    auto with = args.value().optional_string("with");
    if (!with) return std::move(with).take_error();
    // No scope item names a program: addresses go to the default handler or nowhere.
    if (with.value())
      return error("Not allowed to open url " + url.value() + " with " + *with.value());
    if (auto allowed = check_url(url.value(), scopes); !allowed) return allowed;
    system_open::open_url(call.app(), std::move(url).value(), answer);
    return {};
  }

  static Result<void> reveal_item_in_dir(Args& call_args, const Invoke& call,
                                         const Responder& answer) {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    auto path = args.value().string("path");
    if (!path) return std::move(path).take_error();
    struct stat info;
    if (path.value().empty() || path.value().front() != '/' ||
        path.value().find('\0') != std::string::npos || ::lstat(path.value().c_str(), &info) != 0)
      return error("no item to reveal at " + path.value());
    system_open::reveal(call.app(), std::move(path).value(), answer);
    return {};
  }

  bool open_links_;
};

}  // namespace

std::unique_ptr<Plugin> OpenerBuilder::build() const {
  return std::make_unique<OpenerPlugin>(open_links_);
}

}  // namespace deskview::plugins
