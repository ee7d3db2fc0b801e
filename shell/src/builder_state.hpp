#pragma once

#include <memory>
#include <vector>

#include "deskview/builder.hpp"
#include "invoke_key.hpp"

namespace deskview {

// What a builder collects for the back end that runs it.
struct Builder::State {
  InvokeKey key = InvokeKey::generate();
  // The built-in services, then the program's plugins.
  std::vector<std::unique_ptr<Plugin>> groups;
  CommandHandler handler;
  SetupHook setup;
};

}  // namespace deskview
