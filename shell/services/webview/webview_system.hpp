#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/plugin.hpp"
#include "services/geometry.hpp"

namespace deskview::services {

struct WebviewInfo {
  std::string label;
  std::string window_label;
};

// What the webview service asks of the desktop. `label` always names an existing web view.
// UI thread only.
class WebviewSystem {
 public:
  virtual ~WebviewSystem() = default;
  virtual std::vector<WebviewInfo> webviews() const = 0;
  virtual bool has_webview(std::string_view label) const = 0;
  virtual double scale_factor(std::string_view label) const = 0;
  // The web view's place inside its window and its size.
  virtual LogicalRect bounds(std::string_view label) const = 0;
  // Opens the inspector, or closes it when it is open.
  virtual void toggle_devtools(std::string_view label) = 0;
};

using WebviewSystemFactory = std::function<std::unique_ptr<WebviewSystem>(const App&)>;

std::unique_ptr<Plugin> make_webview_service(WebviewSystemFactory connect);

}  // namespace deskview::services
