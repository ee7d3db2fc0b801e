// The command transport: a page's POST to deskview-ipc://command/<name> becomes one bridge
// call; its answer becomes the response. Also the shell's own origin, deskview://app.

#include <libsoup/soup.h>

#include "answer_stream.hpp"
#include "body_reader.hpp"
#include "calls/request_body.hpp"
#include "deskview/fatal.hpp"
#include "deskview/json.hpp"
#include "glib_ptr.hpp"
#include "gtk_app.hpp"
#include "held_answers.hpp"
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

// A byte answer is marked "bytes" when it comes whole, "bytes <size> <ticket>" when the start
// script fetches its later parts (protocol::answer_part_address) with the ticket.
constexpr const char* answer_header = "X-Deskview-Answer";

void respond(WebKitURISchemeRequest* request, guint status, GInputStream* stream, gint64 size,
             const std::string& origin, const char* type = "application/json",
             const std::string& answer = {}) {
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, size));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  // The response takes these over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              origin.empty() ? "*" : origin.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Headers",
                              "Content-Type, X-Deskview-Token, X-Deskview-Document");
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, OPTIONS");
  // Lets the engine skip the preflight of later calls to the same command.
  soup_message_headers_append(headers, "Access-Control-Max-Age", "86400");
  if (!answer.empty()) {
    soup_message_headers_append(headers, answer_header, answer.c_str());
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", answer_header);
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish(WebKitURISchemeRequest* request, guint status, std::string body,
            const std::string& origin) {
  const gsize size = body.size();
  auto* owned = new std::string(std::move(body));
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  respond(request, status, stream.get(), static_cast<gint64>(size), origin);
}

void finish_streamed(WebKitURISchemeRequest* request, BodyStream body, const std::string& origin) {
  const gint64 size = body.size ? static_cast<gint64>(*body.size) : -1;
  GObjectPtr<GInputStream> stream(answer_stream_new(std::move(body)));
  respond(request, status_resolved, stream.get(), size, origin);
}

// Part 0 of a byte answer; the others wait in `app` for the page to fetch them.
void finish_bytes(GtkAppCore& app, WebKitURISchemeRequest* request,
                  std::vector<std::uint8_t> content, const std::string& origin) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(content));
  const std::size_t size = bytes->size();
  std::string lane = "bytes";
  if (part_count(size) > 1) {
    lane += ' ' + std::to_string(size) + ' ' +
            app.held_answers().hold(webkit_uri_scheme_request_get_web_view(request), bytes);
  }
  BodyStream part = byte_part(std::move(bytes), 0, std::min(size, answer_part_size));
  const auto part_size = static_cast<gint64>(*part.size);
  GObjectPtr<GInputStream> stream(answer_stream_new(std::move(part)));
  respond(request, status_resolved, stream.get(), part_size, origin, "application/octet-stream",
          lane);
}

// A refusal that the page's call settles on.
void reject(WebKitURISchemeRequest* request, std::string_view message, const std::string& origin) {
  finish(request, status_rejected, json_text(message), origin);
}

std::string command_name(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view encoded = path ? path : "";
  if (!encoded.empty() && encoded.front() == '/') encoded.remove_prefix(1);
  const GCharPtr decoded(g_uri_unescape_string(std::string(encoded).c_str(), nullptr));
  return decoded ? decoded.get() : "";
}

// Hands a call whose arguments have arrived to the bridge; its answer may come from any thread.
void run_call(GtkAppCore& app, std::shared_ptr<WebKitURISchemeRequest> pending, CallTicket ticket) {
  GtkAppCore* core = &app;
  const std::string origin = ticket.call().origin;
  auto on_ui_thread = [core](std::function<void()> send) {
    if (core->on_ui_thread())
      send();
    else
      core->post(std::move(send));
  };
  auto sink = [on_ui_thread, pending, origin](bool ok, std::string answer) {
    on_ui_thread([pending, origin, ok, answer = std::move(answer)]() mutable {
      finish(pending.get(), ok ? status_resolved : status_rejected, std::move(answer), origin);
    });
  };
  auto stream = [on_ui_thread, pending, origin](BodyStream body) {
    on_ui_thread([pending, origin, body = std::move(body)]() mutable {
      finish_streamed(pending.get(), std::move(body), origin);
    });
  };
  auto bytes = [on_ui_thread, core, pending, origin](std::vector<std::uint8_t> content) {
    auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(content));
    on_ui_thread([core, pending, origin, shared] {
      finish_bytes(*core, pending.get(), std::move(*shared), origin);
    });
  };
  if (!app.bridge().handle(std::move(ticket), std::move(sink), std::move(stream), std::move(bytes)))
    finish(pending.get(), status_refused, "", origin);
}

void handle_command(WebKitURISchemeRequest* request, GtkAppCore& app) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string origin = header(headers, "Origin");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "OPTIONS") return finish(request, 204, "", origin);

  GtkWebview* webview = app.find(webkit_uri_scheme_request_get_web_view(request));
  if (!webview)
    return reject(request, "the call came from a web view the shell does not know", origin);
  if (!method || std::string_view(method) != "POST")
    return reject(request, "a command call must be a POST request", origin);

  // Decided before the body is read: a refused call costs nothing, however large its body.
  CallTicket ticket = app.bridge().admit({command_name(request),
                                          header(headers, protocol::token_header.data()),
                                          origin,
                                          webview->window_label(),
                                          webview->label(),
                                          {},
                                          header(headers, protocol::document_header.data())});
  if (ticket.admission().verdict == Admission::Verdict::wrong_key)
    return finish(request, status_refused, "", origin);
  if (ticket.admission().verdict == Admission::Verdict::rejected)
    return reject(request, ticket.admission().rejection, origin);
  const std::optional<std::size_t> body_limit = ticket.admission().body_limit;

  // Asking the engine for a body it cannot hand over ends the program: read only the kinds the
  // start script sends.
  const Result<BodyKind> kind = body_kind(header(headers, "Content-Type"));
  if (!kind) return reject(request, kind.error(), origin);
  const bool raw = kind.value() == BodyKind::raw_bytes;
  auto pending = std::shared_ptr<WebKitURISchemeRequest>(
      WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), GObjectUnref{});
  GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  GtkAppCore* core = &app;
  // A small call must not overtake a large one that came before it.
  const ArrivalOrder::Place place = app.call_order().take();
  read_body_async(
      body.get(), body_limit,
      [core, pending, raw, place, ticket = std::move(ticket)](Result<std::string> read) mutable {
        core->call_order().ready(place, [core, pending, raw, read = std::move(read),
                                         ticket = std::move(ticket)]() mutable {
          if (!read) return reject(pending.get(), read.error(), ticket.call().origin);
          std::string bytes = std::move(read).value();
          ticket.set_payload(
              raw ? Payload::raw_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
                  : Payload::json_text(std::move(bytes)));
          run_call(*core, pending, std::move(ticket));
        });
      });
}

// POST deskview-ipc://answer/<ticket>/<part>: the next part of a byte answer. A simple request
// (no header of its own), so that the engine sends no preflight for each part.
void handle_answer_part(WebKitURISchemeRequest* request, GtkAppCore& app) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string origin = header(headers, "Origin");
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view rest = path ? path : "";
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  const std::size_t slash = rest.find('/');
  std::optional<BodyStream> part;
  if (slash != std::string_view::npos) {
    const std::string index(rest.substr(slash + 1));
    guint64 n = 0;
    if (g_ascii_string_to_unsigned(index.c_str(), 10, 1, G_MAXUINT32, &n, nullptr))
      part = app.held_answers().take_part(rest.substr(0, slash), static_cast<std::size_t>(n),
                                          webkit_uri_scheme_request_get_web_view(request));
  }
  if (!part) return reject(request, "the rest of this answer is no longer available", origin);
  const auto size = static_cast<gint64>(*part->size);
  GObjectPtr<GInputStream> stream(answer_stream_new(std::move(*part)));
  respond(request, status_resolved, stream.get(), size, origin, "application/octet-stream");
}

void on_command_request(WebKitURISchemeRequest* request, gpointer app) {
  run_guarded([&] {
    auto& core = *static_cast<GtkAppCore*>(app);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri && std::string_view(uri).starts_with(protocol::answer_part_address))
      handle_answer_part(request, core);
    else
      handle_command(request, core);
  });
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
