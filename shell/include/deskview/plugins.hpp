#pragma once

#include <memory>

#include "deskview/plugin.hpp"

// The plugins a program may register; each is built without options unless it says otherwise.
namespace deskview::plugins {

std::unique_ptr<Plugin> fs();
std::unique_ptr<Plugin> dialog();
std::unique_ptr<Plugin> notification();
std::unique_ptr<Plugin> haptics();

class OpenerBuilder {
 public:
  // Hands links to http(s), mailto and tel addresses that would open a new window, or that are
  // clicked with Ctrl or Shift, to the system instead of the web view.
  OpenerBuilder& open_js_links_on_click(bool on) {
    open_links_ = on;
    return *this;
  }
  std::unique_ptr<Plugin> build() const;

 private:
  bool open_links_ = true;
};

}  // namespace deskview::plugins
