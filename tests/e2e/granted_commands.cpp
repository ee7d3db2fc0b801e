// Prints, as a JSON array, the command keys that the program's gate lets its own page call in
// each of its windows, so that a sweep over them follows the configuration instead of a copy.
#include <iostream>
#include <set>
#include <string>

#include "build_app_context.hpp"
#include "deskview/json.hpp"

int main() {
  const deskview::AppContext context = veska::build_app_context(nullptr);
  const auto& gate = *context.capabilities;
  const auto& dev = context.config.build.dev_url;
  const deskview::acl::PageOrigin page{deskview::acl::OriginKind::local,
                                       dev ? dev->text : "deskview://app"};
  std::set<std::string> keys;
  for (const auto& window : context.config.app.windows)
    for (const auto& [key, grants] : gate.grants().allowed)
      if (!gate.access(key, window.label, window.label, page).empty()) keys.insert(key);
  std::cout << deskview::Json(keys).dump() << "\n";
  return 0;
}
