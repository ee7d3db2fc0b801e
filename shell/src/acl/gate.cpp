/*
 * Decides whether a command call from a given window, webview and page is allowed, then gathers
 * the scope lists that apply to it. CapabilityGate holds a permission catalogue and resolved grant
 * tables, and both public methods lock the same mutex_ before reading them. access checks the deny
 * table for the command key first and then returns pointers to every admitting allow grant. scopes
 * is meant to take that result, so access runs first. The returned pointers refer into grants_, so
 * they depend on those tables staying as they are.
 */
#include <set>

#include "deskview/acl.hpp"

namespace deskview::acl {
namespace {

// A remote grant names the pages it admits by an address pattern; the page's address must
// match it whole.
bool remote_page_matches(const CommandGrant& grant, const PageOrigin& page) {
  // A grant without a pattern, or a page with an empty address, never matches. The pattern is
  // compiled again on every call, and one that fails to compile admits nothing.
  if (!grant.remote_url_pattern || page.url.empty()) return false;
  auto pattern = GlobPattern::compile(*grant.remote_url_pattern);
  return pattern && pattern.value().matches(page.url);
}

bool admits(const CommandGrant& grant, std::string_view window_label,
            std::string_view webview_label, const PageOrigin& page) {
  // The origin kind must be equal, so a local grant never admits a remote page and the reverse.
  // Remote grants must also match the page address.
  if (grant.origin != page.kind) return false;
  if (grant.origin == OriginKind::remote && !remote_page_matches(grant, page)) return false;
  // A match in either the webview list or the window list is enough; a grant with both lists empty
  // admits nothing.
  for (const auto& pattern : grant.webviews)
    if (pattern.matches(webview_label)) return true;
  for (const auto& pattern : grant.windows)
    if (pattern.matches(window_label)) return true;
  return false;
}

}  // namespace

CapabilityGate::CapabilityGate(PermissionCatalogue catalogue, ResolvedGrants grants)
    : catalogue_(std::move(catalogue)), grants_(std::move(grants)) {}

std::vector<const CommandGrant*> CapabilityGate::access(std::string_view key,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const PageOrigin& page) const {
  std::lock_guard lock(mutex_);
  // Deny wins: a single admitting deny grant returns an empty list even when allow grants would
  // match, so the caller sees an empty result for both "denied" and "never allowed".
  if (auto denied = grants_.denied.find(key); denied != grants_.denied.end())
    for (const auto& grant : denied->second)
      if (admits(grant, window_label, webview_label, page)) return {};
  std::vector<const CommandGrant*> kept;
  if (auto allowed = grants_.allowed.find(key); allowed != grants_.allowed.end())
    for (const auto& grant : allowed->second)
      if (admits(grant, window_label, webview_label, page)) kept.push_back(&grant);
  return kept;
}

CallScopes CapabilityGate::scopes(std::string_view service,
                                  const std::vector<const CommandGrant*>& admitted) const {
  std::lock_guard lock(mutex_);
  CallScopes out;
  auto append = [&](const ScopeLists& lists) {
    out.allow.insert(out.allow.end(), lists.allow.begin(), lists.allow.end());
    out.deny.insert(out.deny.end(), lists.deny.begin(), lists.deny.end());
  };
  // Service-wide scopes come first in both lists, then those of the admitted grants in the order
  // given.
  if (auto global = grants_.global_scopes.find(service); global != grants_.global_scopes.end())
    append(global->second);
  std::set<std::uint64_t> seen;
  for (const CommandGrant* grant : admitted) {
    // Grants without a scope id are skipped, and a repeated id adds its lists once. For example,
    // admitted ids 3, 3, 5 append scope 3 then scope 5. An id missing from command_scopes adds
    // nothing.
    if (!grant->scope_id || !seen.insert(*grant->scope_id).second) continue;
    if (auto scope = grants_.command_scopes.find(*grant->scope_id);
        scope != grants_.command_scopes.end())
      append(scope->second);
  }
  return out;
}

}  // namespace deskview::acl
