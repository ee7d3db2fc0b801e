// "haptics": a desktop has no vibration motor, so every command says so.

#include <array>

#include "deskview/plugins.hpp"

namespace deskview::plugins {
namespace {

constexpr std::array<std::string_view, 4> commands{"impact_feedback", "notification_feedback",
                                                   "selection_feedback", "vibrate"};

class HapticsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "haptics"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    for (std::string_view known : commands) {
      if (command != known) continue;
      call.responder().reject_message("haptic feedback is not available on this device");
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> haptics() {
  return std::make_unique<HapticsPlugin>();
}

}  // namespace deskview::plugins
