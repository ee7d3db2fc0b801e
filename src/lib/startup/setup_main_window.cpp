#include "startup/page_flags.hpp"

#include <string>

#include "deskview/fatal.hpp"

namespace veska {

deskview::Result<void> setup_main_window(const deskview::App& app) {
  const auto window = app.get_webview_window("main");
  if (!window) deskview::fatal("the application has no web-view window \"main\"");
  // Evaluated once, in whatever document the web view holds now; nothing repeats it.
  (void)window->eval(std::string(PAGE_FLAGS_SCRIPT));
  return {};
}

}  // namespace veska
