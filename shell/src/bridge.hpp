#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admission.hpp"
#include "calls/channels.hpp"
#include "calls/invoke_key.hpp"
#include "deskview/app.hpp"
#include "deskview/builder.hpp"
#include "deskview/context.hpp"
#include "deskview/invoke.hpp"
#include "deskview/plugin.hpp"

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

// A call the bridge has judged from what arrives before its arguments. Only Bridge::admit makes
// one and Bridge::handle takes it, so the decision is made once and no call runs without it.
class CallTicket {
 public:
  const Admission& admission() const { return admission_; }
  const IncomingCall& call() const { return call_; }
  // For a transport that reads the arguments after the decision.
  void set_payload(Payload payload) { call_.payload = std::move(payload); }

 private:
  friend class Bridge;
  CallTicket(IncomingCall call, Admission admission)
      : call_(std::move(call)), admission_(std::move(admission)) {}

  IncomingCall call_;
  Admission admission_;
};

// The road of one call: own-page test, invoke key, capability gate, the plugin or the
// program's handler. Knows nothing of the engine that carried the call. UI thread only.
class Bridge {
 public:
  Bridge(InvokeKey key, App app, CommandHandler handler);

  // Registers a plugin or built-in service under its name, with its table of commands.
  void add(std::unique_ptr<Plugin> plugin);
  const InvokeKey& key() const { return key_; }
  ChannelTable& channels() { return channels_; }

  // Own-page test, invoke key and capability gate for a call; its arguments are not looked at,
  // so that a transport can refuse a call before it reads them. Writes the wrong-key line.
  CallTicket admit(IncomingCall call) const;

  // Returns false when the invoke key did not match: nothing ran and `sink` is never called.
  // Otherwise the call settles exactly once through `sink` (or `stream`), now or later.
  bool handle(CallTicket ticket, Responder::Sink sink, Responder::StreamSink stream = {},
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
