// "haptics": a desktop has no vibration motor, so every command says so.

#include <array>

#include "deskview/plugins.hpp"

namespace deskview::plugins {
namespace {

// Each name becomes a command with the same failing handler, so one more haptics command needs
// only one more entry here and a larger array size.
constexpr std::array<std::string_view, 4> names{"impact_feedback", "notification_feedback",
                                                "selection_feedback", "vibrate"};

class HapticsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "haptics"; }

  Commands commands() override {
    Commands table;
    for (std::string_view command : names)
      table.now(std::string(command), [](const Invoke&) -> Answer {
        return error("haptic feedback is not available on this device");
      });
    return table;
  }
};

}  // namespace

std::unique_ptr<Plugin> haptics() {
  return std::make_unique<HapticsPlugin>();
}

}  // namespace deskview::plugins
