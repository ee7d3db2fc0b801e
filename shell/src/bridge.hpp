#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admission.hpp"
#include "channels.hpp"
#include "deskview/app.hpp"
#include "deskview/builder.hpp"
#include "deskview/context.hpp"
#include "deskview/invoke.hpp"
#include "deskview/plugin.hpp"
#include "invoke_key.hpp"

namespace deskview {

// One call as it arrived from a page, before any check.
struct IncomingCall {
  std::string command;  // the name as sent
  std::string token;    // the invoke key the page presented
  std::string origin;   // the page's origin as the engine reported it; empty when missing
  std::string window_label;
  std::string webview_label;
  Payload payload;
  std::string document;  // the calling document's token, as sent
};

// The road of one call: own-page test, invoke key, capability gate, the plugin or the
// program's handler. Knows nothing of the engine that carried the call. UI thread only.
class Bridge {
 public:
  Bridge(InvokeKey key, App app, CommandHandler handler);

  // Registers a plugin or built-in service under its name, with its table of commands.
  void add(std::unique_ptr<Plugin> plugin);
  // The plugin registered under `name`, or null.
  Plugin* find(std::string_view name) const;
  const InvokeKey& key() const { return key_; }
  ChannelTable& channels() { return channels_; }

  // Own-page test, invoke key and capability gate for a call, without its arguments, so that
  // a transport can refuse a call before it reads them. Writes the wrong-key line.
  Admission admit(std::string_view command, std::string_view token, std::string_view origin,
                  std::string_view window_label, std::string_view webview_label) const;

  // Returns false when the invoke key does not match: nothing ran and `sink` is never called.
  // Otherwise the call settles exactly once through `sink` (or `stream`), now or later.
  bool handle(IncomingCall call, Responder::Sink sink, Responder::StreamSink stream = {},
              Responder::BytesSink bytes = {});

 private:
  void handle_plugin_command(Invoke& call, const std::vector<const acl::CommandGrant*>& grants);
  void handle_app_command(Invoke& call);

  InvokeKey key_;
  App app_;
  CommandHandler handler_;
  struct Registered {
    std::unique_ptr<Plugin> plugin;
    Commands commands;
  };
  std::map<std::string, Registered, std::less<>> plugins_;
  ChannelTable channels_;
};

}  // namespace deskview
