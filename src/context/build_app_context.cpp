/*
 * Assembles the application context from generated constants. The generated code does its URL,
 * version and window-pattern parses through three local wrappers, and each wrapper hands a failed
 * parse's error text to deskview::fatal. The caller's embedded assets are moved in last.
 */
#include "build_app_context.hpp"

#include <span>
#include <string>

#include "deskview/fatal.hpp"
#include "generated.hpp"

namespace veska {
namespace {

// The default argument is evaluated where require is called, so the reported location is the
// wrapper's line.
template <class T>
T require(deskview::Result<T> parsed,
          std::source_location where = std::source_location::current()) {
  if (!parsed) deskview::fatal("a required value failed to parse: " + parsed.error(), where);
  return std::move(parsed).value();
}

deskview::Url parse_url(std::string_view text) {
  return require(deskview::parse_url(text));
}

deskview::Version parse_version(std::string_view text) {
  return require(deskview::parse_version(text));
}

deskview::GlobPattern compile_window_pattern(std::string_view text) {
  return require(deskview::GlobPattern::compile(text));
}

}  // namespace

deskview::AppContext build_app_context(std::unique_ptr<deskview::EmbeddedFiles> assets) {
  const generated::Parsers parse{&parse_url, &parse_version};
  deskview::AppContext context;
  context.config = generated::shell_config(parse);
  context.package = generated::package_identity(parse);
  context.build_directory = generated::build_directory;
  // The pixel span is width × height × 4 bytes, one byte per RGBA channel.
  context.default_window_icon = deskview::IconView{
      std::span(generated::window_icon_rgba,
                std::size_t{generated::window_icon_width} * generated::window_icon_height * 4),
      generated::window_icon_width, generated::window_icon_height};
  context.capabilities = std::make_unique<deskview::acl::CapabilityGate>(
      generated::permission_catalogue(), generated::resolved_grants(&compile_window_pattern));
  context.assets = std::move(assets);
  return context;
}

}  // namespace veska
