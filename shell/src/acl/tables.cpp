// Records from the compiled-in tables of the capability set.
#include "deskview/acl_tables.hpp"

namespace deskview::acl::tables {
namespace {

// Turns rows of the compiled-in tables into records. A List is a slice (first, count) of refs, and
// each ref is an index into text. Indices are used without range checks, so the tables must be
// consistent, and the Reader holds only a reference, so the Tables must outlive it.
class Reader {
 public:
  explicit Reader(const Tables& t) : t_(t) {}

  std::string text(std::uint32_t i) const { return std::string(t_.text[i]); }

  std::vector<std::string> texts(List list) const {
    std::vector<std::string> out;
    out.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) out.push_back(text(t_.refs[list.first + i]));
    return out;
  }
  std::optional<std::vector<std::string>> optional_texts(List list) const {
    // A count equal to absent marks the list as missing, which is different from an empty list.
    if (list.count == absent) return std::nullopt;
    return texts(list);
  }

  ScopeItem item(std::uint32_t i) const {
    // item_start gives the token where item i begins, and value advances its own copy of that
    // position.
    std::uint32_t at = t_.item_start[i];
    return value(at);
  }
  std::vector<ScopeItem> items(List list) const {
    std::vector<ScopeItem> out;
    out.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) out.push_back(item(list.first + i));
    return out;
  }
  std::optional<std::vector<ScopeItem>> optional_items(List list) const {
    if (list.count == absent) return std::nullopt;
    return items(list);
  }

  PermissionSetRecord set(const Set& s) const {
    return PermissionSetRecord{text(s.id), text(s.description), texts(s.members)};
  }

  PermissionRecord permission(const Permission& p) const {
    PermissionRecord record;
    record.identifier = text(p.id);
    record.allowed_commands = texts(p.allow);
    record.denied_commands = texts(p.deny);
    if (p.description != absent) record.description = text(p.description);
    record.scope_allow = optional_items(p.scope_allow);
    record.scope_deny = optional_items(p.scope_deny);
    record.platforms = optional_texts(p.platforms);
    if (p.has_version) record.version = p.version;
    return record;
  }

  // Patterns are built with the compile function the caller passes in, straight from the text
  // table.
  CommandGrant grant(const Shape& shape, GlobPattern (*compile)(std::string_view)) const {
    CommandGrant out;
    out.origin = shape.origin;
    for (std::uint32_t i = 0; i < shape.windows.count; ++i)
      out.windows.push_back(compile(t_.text[t_.refs[shape.windows.first + i]]));
    for (std::uint32_t i = 0; i < shape.webviews.count; ++i)
      out.webviews.push_back(compile(t_.text[t_.refs[shape.webviews.first + i]]));
    if (shape.has_scope) out.scope_id = shape.scope_id;
    // Only grants with a remote address in the table get a pattern; the others keep none.
    if (shape.remote_url != absent) out.remote_url_pattern = text(shape.remote_url);
    return out;
  }

  // Keys come in ascending order, so each insertion lands at the end.
  void fill(CommandGrantTable& table, std::span<const Key> keys,
            GlobPattern (*compile)(std::string_view)) const {
    // Each key lists its shapes through shape_refs, so several keys can share one shape row.
    for (const Key& key : keys) {
      std::vector<CommandGrant> grants;
      grants.reserve(key.shapes.count);
      for (std::uint32_t i = 0; i < key.shapes.count; ++i)
        grants.push_back(grant(t_.shapes[t_.shape_refs[key.shapes.first + i]], compile));
      table.emplace_hint(table.end(), text(key.key), std::move(grants));
    }
  }

 private:
  // Tokens are in prefix order. An object token is followed by key and value pairs up to an end
  // token, and an array token by values up to an end token. at moves past every token used, end
  // tokens included. For example, [object, key "path", text, end] gives {"path": <text>}.
  ScopeItem value(std::uint32_t& at) const {
    const Token token = t_.tokens[at++];
    switch (token.op) {
      case Op::object: {
        ScopeItem object = ScopeItem::object();
        while (t_.tokens[at].op != Op::end) {
          // The key token's op is not checked; only its index is read, as a text index.
          std::string key = text(t_.tokens[at++].index);
          object[key] = value(at);
        }
        // This skips the end token so the caller continues after the object.
        ++at;
        return object;
      }
      case Op::array: {
        ScopeItem array = ScopeItem::array();
        while (t_.tokens[at].op != Op::end) array.push_back(value(at));
        ++at;
        return array;
      }
      case Op::text:
        return ScopeItem(text(token.index));
      case Op::int64:
        return ScopeItem(t_.ints[token.index]);
      case Op::uint64:
        return ScopeItem(t_.uints[token.index]);
      case Op::float64:
        return ScopeItem(t_.floats[token.index]);
      case Op::yes:
        return ScopeItem(true);
      case Op::no:
        return ScopeItem(false);
      // Every other op, including a null token, yields a JSON null.
      default:
        return ScopeItem(nullptr);
    }
  }

  const Tables& t_;
};

}  // namespace

// Builds the catalogue in a single pass over the entry rows. Each entry's permissions and sets are
// the slices its row names. emplace_hint at end() relies on the rows being in ascending key order,
// as fill does.
PermissionCatalogue build_catalogue(const Tables& tables) {
  const Reader read(tables);
  PermissionCatalogue catalogue;
  for (const Entry& row : tables.entries) {
    PluginPermissions entry;
    // Without has_default, the entry has no default set, and resolve then grants nothing for
    // key:default.
    if (row.has_default) entry.default_set = read.set(row.default_set);
    for (const Permission& p :
         tables.permissions.subspan(row.permissions.first, row.permissions.count))
      entry.permissions.emplace_hint(entry.permissions.end(), read.text(p.id), read.permission(p));
    for (const Set& s : tables.sets.subspan(row.sets.first, row.sets.count))
      entry.permission_sets.emplace_hint(entry.permission_sets.end(), read.text(s.id), read.set(s));
    // The schema is optional and stored as one scope item.
    if (row.schema != absent) entry.global_scope_schema = read.item(row.schema);
    catalogue.emplace_hint(catalogue.end(), read.text(row.key), std::move(entry));
  }
  return catalogue;
}

// Fills the allow and deny tables, the command scopes keyed by id and the global scopes keyed by
// service from their rows. Rows are inserted at the end, so each group must already be in
// ascending key order.
ResolvedGrants build_grants(const Tables& tables, GlobPattern (*compile)(std::string_view)) {
  const Reader read(tables);
  ResolvedGrants grants;
  read.fill(grants.allowed, tables.allowed, compile);
  read.fill(grants.denied, tables.denied, compile);
  for (const Scope& s : tables.command_scopes)
    grants.command_scopes.emplace_hint(grants.command_scopes.end(), s.id,
                                       ScopeLists{read.items(s.allow), read.items(s.deny)});
  for (const Scope& s : tables.global_scopes)
    grants.global_scopes.emplace_hint(grants.global_scopes.end(), read.text(s.service),
                                      ScopeLists{read.items(s.allow), read.items(s.deny)});
  // The flag is copied from the tables as it is.
  grants.app_commands_gated = tables.app_commands_gated;
  return grants;
}

}  // namespace deskview::acl::tables
