// The command transport: a page's POST to deskview-ipc://command/<name> becomes one bridge
// call; its answer becomes the response. Also the shell's own origin, deskview://app.

#include <libsoup/soup.h>

#include "deskview/fatal.hpp"
#include "gtk_app.hpp"
#include "protocol.hpp"

namespace deskview::gtk {
namespace {

constexpr guint status_resolved = 200;
constexpr guint status_rejected = 400;
// The start script settles on neither 200 nor 400: a call with a wrong key stays pending.
constexpr guint status_refused = 403;

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

std::string read_body(WebKitURISchemeRequest* request) {
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  // Most calls carry a few bytes; file contents can be hundreds of MiB. Grow geometrically.
  gsize chunk = 4096;
  for (;;) {
    const std::size_t used = body.size();
    body.resize(used + chunk);
    const gssize got =
        g_input_stream_read(stream.get(), body.data() + used, chunk, nullptr, nullptr);
    body.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) break;
    if (static_cast<gsize>(got) == chunk && chunk < (gsize{16} << 20)) chunk *= 2;
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, guint status, std::string body,
            const std::string& origin) {
  const gsize size = body.size();
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              origin.empty() ? "*" : origin.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Headers",
                              "Content-Type, X-Deskview-Token");
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, OPTIONS");
  // Lets the engine skip the preflight of later calls to the same command.
  soup_message_headers_append(headers, "Access-Control-Max-Age", "86400");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string command_name(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view encoded = path ? path : "";
  if (!encoded.empty() && encoded.front() == '/') encoded.remove_prefix(1);
  char* decoded = g_uri_unescape_string(std::string(encoded).c_str(), nullptr);
  std::string name = decoded ? decoded : "";
  g_free(decoded);
  return name;
}

void handle_command(WebKitURISchemeRequest* request, GtkAppCore& app) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string origin = header(headers, "Origin");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "OPTIONS") return finish(request, 204, "", origin);

  GtkWebview* webview = app.find(webkit_uri_scheme_request_get_web_view(request));
  if (!webview || !method || std::string_view(method) != "POST")
    return finish(request, status_refused, "", origin);

  const bool raw = header(headers, "Content-Type") == "application/octet-stream";
  std::string body = read_body(request);
  Payload payload = raw ? Payload::raw_bytes(std::vector<std::uint8_t>(body.begin(), body.end()))
                        : Payload::json_text(std::move(body));
  IncomingCall call{command_name(request),
                    header(headers, protocol::token_header.data()),
                    origin,
                    webview->window_label(),
                    webview->label(),
                    std::move(payload)};

  GtkAppCore* core = &app;
  auto pending = std::shared_ptr<WebKitURISchemeRequest>(
      WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), [](auto* r) { g_object_unref(r); });
  auto sink = [core, pending, origin](bool ok, std::string answer) {
    auto send = [pending, origin, ok, answer = std::move(answer)]() mutable {
      finish(pending.get(), ok ? status_resolved : status_rejected, std::move(answer), origin);
    };
    if (core->on_ui_thread())
      send();
    else
      core->post(std::move(send));
  };
  if (!app.bridge().handle(std::move(call), std::move(sink)))
    finish(request, status_refused, "", origin);
}

void on_command_request(WebKitURISchemeRequest* request, gpointer app) {
  run_guarded([&] { handle_command(request, *static_cast<GtkAppCore*>(app)); });
}

// The shell's own origin serves the embedded-file table, which holds nothing in this build.
void on_own_origin_request(WebKitURISchemeRequest* request, gpointer) {
  run_guarded([&] {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    finish(request, 404, "", header(headers, "Origin"));
  });
}

}  // namespace

void register_schemes(WebKitWebContext* context, GtkAppCore& app) {
  webkit_web_context_register_uri_scheme(context, protocol::ipc_scheme.data(), on_command_request,
                                         &app, nullptr);
  webkit_web_context_register_uri_scheme(context, protocol::own_scheme.data(),
                                         on_own_origin_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (auto scheme : protocol::custom_protocols) {
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.data());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.data());
  }
}

}  // namespace deskview::gtk
