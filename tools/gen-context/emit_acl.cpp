// The capability set as C++: constant tables over one text pool (deskview/acl_tables.hpp),
// from which the shell builds the records at start-up. Tables compile far faster than one
// constructor call per record.
#include "emit_acl.hpp"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpp_literal.hpp"
#include "deskview/acl_build.hpp"
#include "deskview/acl_tables.hpp"

namespace {

using deskview::acl::ScopeItem;
using deskview::acl::tables::absent;
using deskview::acl::tables::Op;

std::string num(std::uint64_t n) {
  return std::to_string(n);
}
// Writes a span as the aggregate {first,count} into one of the pools. range(0, absent) marks a
// missing optional list, which is distinct from range(x, 0), an empty one.
std::string range(std::size_t first, std::size_t count) {
  return "{" + num(first) + "," + num(count) + "}";
}

// Collects the pools and the rows, then writes them as arrays.
class Writer {
 public:
  // Interns s: it returns s's index in texts_ and adds s only on first sight. For example,
  // text("a"), text("b"), text("a") return 0, 1, 0, so the text pool holds each distinct string
  // once.
  std::uint32_t text(const std::string& s) {
    auto [it, added] = text_index_.try_emplace(s, static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(s);
    return it->second;
  }
  // Appends the text indices of values to refs_ and returns the span over them. The span only
  // means something alongside refs_, which write_pools emits.
  std::string list(const std::vector<std::string>& values) {
    std::size_t first = refs_.size();
    for (const auto& v : values) refs_.push_back(text(v));
    return range(first, values.size());
  }
  // A missing list keeps the count absent so that the reader of the tables can tell it apart from
  // an empty list.
  std::string list(const std::optional<std::vector<std::string>>& values) {
    return values ? list(*values) : range(0, absent);
  }
  // Records where this item's tokens begin and then flattens the item. The returned number indexes
  // item_start_, not tokens_.
  std::uint32_t item(const ScopeItem& value) {
    item_start_.push_back(tokens_.size());
    tokens(value);
    return static_cast<std::uint32_t>(item_start_.size() - 1);
  }
  // Consecutive calls to item give consecutive indices, so the range over item_start_ covers
  // exactly these values.
  std::string items(const std::vector<ScopeItem>& values) {
    std::size_t first = item_start_.size();
    for (const auto& v : values) item(v);
    return range(first, values.size());
  }
  std::string items(const std::optional<std::vector<ScopeItem>>& values) {
    return values ? items(*values) : range(0, absent);
  }

  std::string set_row(const deskview::acl::PermissionSetRecord& set) {
    return "{" + num(text(set.identifier)) + "," + num(text(set.description)) + "," +
           list(set.members) + "}";
  }
  std::string permission_row(const deskview::acl::PermissionRecord& p) {
    std::string row = "{" + num(text(p.identifier));
    row += "," + list(p.allowed_commands);
    row += "," + list(p.denied_commands);
    row += "," + num(p.description ? text(*p.description) : absent);
    row += "," + items(p.scope_allow);
    row += "," + items(p.scope_deny);
    row += "," + list(p.platforms);
    // A present version writes true, then the value with a u suffix. A missing version writes
    // false,0, so every row has the same number of fields.
    return row + (p.version ? ",true," + num(*p.version) + "u}" : ",false,0}");
  }

  // One row per key, naming its grants' shapes; equal grants share a shape.
  template <class Table>
  std::string key_rows(const Table& table) {
    std::string rows;
    for (const auto& [key, grants] : table) {
      std::size_t first = shape_refs_.size();
      for (const auto& g : grants) {
        std::vector<std::string> windows, webviews;
        // Window and webview patterns are stored and compared by their text.
        for (const auto& p : g.windows) windows.push_back(p.text());
        for (const auto& p : g.webviews) webviews.push_back(p.text());
        const bool remote = g.origin == deskview::acl::OriginKind::remote;
        // The identity holds every field that a shape row encodes. Its dump() is the deduplication
        // key, so grants with equal origin, windows, webviews, scope id and URL pattern share one
        // shape.
        nlohmann::json identity = {
            remote, windows, webviews, g.scope_id ? nlohmann::json(*g.scope_id) : nlohmann::json(),
            g.remote_url_pattern ? nlohmann::json(*g.remote_url_pattern) : nlohmann::json()};
        // shape_index_.size() before insertion is the next shape number, which matches the order
        // in which rows are appended to shapes_.
        auto [it, added] = shape_index_.try_emplace(identity.dump(), shape_index_.size());
        if (added) {
          shapes_ += std::string("{::deskview::acl::OriginKind::") + (remote ? "remote" : "local");
          shapes_ += "," + list(windows) + "," + list(webviews);
          shapes_ += g.scope_id ? ",true," + num(*g.scope_id) + "u" : ",false,0";
          shapes_ +=
              "," + num(g.remote_url_pattern ? text(*g.remote_url_pattern) : absent) + "},\n";
        }
        // Every grant adds one reference even when its shape is shared, so shape_refs_ holds one
        // entry per grant.
        shape_refs_.push_back(it->second);
      }
      // The range runs from first to the current end. For example, with 5 references already
      // present and a key of 3 grants, the key's range is {5,3}.
      rows += "{" + num(text(key)) + "," + range(first, shape_refs_.size() - first) + "},\n";
    }
    return rows;
  }

  // Pools last: the rows above add to them.
  void write_pools(std::ostream& out) {
    std::string text_rows;
    for (const auto& t : texts_) text_rows += gen::string_literal(t) + ",\n";
    array(out, "std::string_view", "text", text_rows, texts_.size());
    array(out, "std::uint32_t", "refs", joined(refs_), refs_.size());
    std::string token_rows;
    for (std::size_t i = 0; i < tokens_.size(); ++i)
      token_rows += "{Op(" + num(static_cast<int>(tokens_[i].first)) + ")," +
                    num(tokens_[i].second) + (i % 8 == 7 ? "},\n" : "},");
    array(out, "Token", "tokens", token_rows, tokens_.size());
    array(out, "std::uint32_t", "item_start", joined(item_start_), item_start_.size());
    std::string int_rows;
    for (auto n : ints_) int_rows += "std::int64_t{" + std::to_string(n) + "},";
    array(out, "std::int64_t", "ints", int_rows, ints_.size());
    array(out, "std::uint64_t", "uints", joined(uints_, "u"), uints_.size());
    std::string float_rows;
    for (double f : floats_) {
      char buffer[40];
      // %.17g prints enough significant digits for the double to read back to the same value.
      std::snprintf(buffer, sizeof buffer, "%.17g,", f);
      float_rows += buffer;
    }
    array(out, "double", "floats", float_rows, floats_.size());
    array(out, "std::uint32_t", "shape_refs", joined(shape_refs_), shape_refs_.size());
    // shapes_ is one prebuilt string of rows, so its count comes from shape_index_, which has one
    // entry per distinct shape.
    array(out, "Shape", "shapes", shapes_, shape_index_.size());
  }

  // A constant array, one spare element long so that none is empty, and its span.
  void array(std::ostream& out, const char* type, const char* name, const std::string& rows,
             std::size_t count) {
    // The recorded span count excludes the spare {} element, so an empty table yields a valid
    // array with count 0.
    out << "constexpr " << type << " " << name << "[] = {\n" << rows << "{}};\n";
    // spans() later looks up each name with at(), which throws if array was never called for that
    // name.
    spans_[name] = std::string(".") + name + " = {" + name + ", " + num(count) + "}";
  }
  // The spans in the order of the members of deskview::acl::tables::Tables.
  std::string spans() const {
    std::string out;
    // The spans are emitted as designated initializers, which C++ requires in declaration order,
    // so this list must follow the member order of Tables.
    for (const char* name : {"text", "refs", "tokens", "item_start", "ints", "uints", "floats",
                             "permissions", "sets", "entries", "shapes", "shape_refs", "allowed",
                             "denied", "command_scopes", "global_scopes"})
      out += "    " + spans_.at(name) + ",\n";
    return out;
  }

 private:
  // Flattens a scope value in prefix order. Containers open with object or array and close with
  // end, each object member is a key token followed by its value's tokens, and each scalar is one
  // token. For example, {"a":[1]} becomes object, key a, array, int64, end, end.
  void tokens(const ScopeItem& v) {
    using Type = ScopeItem::value_t;
    switch (v.type()) {
      case Type::object:
        tokens_.emplace_back(Op::object, 0);
        for (const auto& [key, item] : v.items()) {
          tokens_.emplace_back(Op::key, text(key));
          tokens(item);
        }
        tokens_.emplace_back(Op::end, 0);
        return;
      case Type::array:
        tokens_.emplace_back(Op::array, 0);
        for (const auto& item : v) tokens(item);
        tokens_.emplace_back(Op::end, 0);
        return;
      case Type::string:
        tokens_.emplace_back(Op::text, text(v.get<std::string>()));
        return;
      case Type::number_integer:
        tokens_.emplace_back(Op::int64, ints_.size());
        ints_.push_back(v.get<std::int64_t>());
        return;
      case Type::number_unsigned:
        tokens_.emplace_back(Op::uint64, uints_.size());
        uints_.push_back(v.get<std::uint64_t>());
        return;
      case Type::number_float:
        tokens_.emplace_back(Op::float64, floats_.size());
        floats_.push_back(v.get<double>());
        return;
      case Type::boolean:
        // Booleans and null carry their value in the op itself, so their operand stays 0.
        tokens_.emplace_back(v.get<bool>() ? Op::yes : Op::no, 0);
        return;
      default:
        tokens_.emplace_back(Op::null, 0);
        return;
    }
  }

  template <class T>
  static std::string joined(const std::vector<T>& values, const char* suffix = "") {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
      out += num(values[i]) + suffix + (i % 24 == 23 ? ",\n" : ",");
    return out;
  }

  std::vector<std::string> texts_;
  std::map<std::string, std::uint32_t> text_index_;
  std::vector<std::uint32_t> refs_;
  // Each token pairs an Op with its operand: a text index, an index into ints_, uints_ or floats_,
  // or 0.
  std::vector<std::pair<Op, std::uint64_t>> tokens_;
  // Holds the position in tokens_ where each scope item's tokens begin; item() returns indices
  // into this vector.
  std::vector<std::uint64_t> item_start_;
  std::vector<std::int64_t> ints_;
  std::vector<std::uint64_t> uints_;
  std::vector<double> floats_;
  // Maps a grant's dumped identity to its shape number.
  std::map<std::string, std::size_t> shape_index_;
  std::string shapes_;
  std::vector<std::size_t> shape_refs_;
  // Holds the span initializer for each array written, keyed by array name.
  std::map<std::string, std::string> spans_;
};

}  // namespace

void emit_acl(std::ostream& out, const std::filesystem::path& config_dir) {
  auto catalogue = deskview::acl::read_catalogue(config_dir / "permissions");
  // Each stage yields either a value or an error text, and any error stops generation with that
  // message.
  if (!catalogue) throw std::runtime_error(catalogue.error());
  auto capability = deskview::acl::read_capability_file(config_dir / "capabilities" / "main.json");
  if (!capability) throw std::runtime_error(capability.error());
  // Only the main capability file is resolved, against the full catalogue.
  auto resolved = deskview::acl::resolve({capability.value()}, catalogue.value());
  if (!resolved) throw std::runtime_error(resolved.error());
  const auto& grants = resolved.value();

  Writer w;
  std::string entries, permissions, sets;
  std::size_t permission_count = 0, set_count = 0;
  // Permission and set rows from all entries go into flat arrays. permission_count and set_count
  // are the running offsets, so entries with 2 and then 3 permissions get {0,2} and {2,3}.
  for (const auto& [key, entry] : catalogue.value()) {
    std::string row = "{" + num(w.text(key));
    // Without a default set, false and an empty aggregate keep the row layout fixed.
    row += entry.default_set ? ",true," + w.set_row(*entry.default_set) : ",false,{}";
    row += "," + range(permission_count, entry.permissions.size());
    row += "," + range(set_count, entry.permission_sets.size());
    row += "," + num(entry.global_scope_schema ? w.item(*entry.global_scope_schema) : absent);
    entries += row + "},\n";
    // Rows are appended in the same map order in which the counts advance, so each entry's ranges
    // line up with its rows.
    for (const auto& [id, p] : entry.permissions) permissions += w.permission_row(p) + ",\n";
    for (const auto& [id, s] : entry.permission_sets) sets += w.set_row(s) + ",\n";
    permission_count += entry.permissions.size();
    set_count += entry.permission_sets.size();
  }
  std::string allowed = w.key_rows(grants.allowed);
  std::string denied = w.key_rows(grants.denied);
  std::string command_scopes, global_scopes;
  // Command scopes are keyed by numeric id with 0 in the service slot, and global scopes by
  // service text with 0 in the id slot. Both use the Scope row.
  for (const auto& [id, lists] : grants.command_scopes)
    command_scopes +=
        "{" + num(id) + "u,0," + w.items(lists.allow) + "," + w.items(lists.deny) + "},\n";
  for (const auto& [service, lists] : grants.global_scopes)
    global_scopes += "{0," + num(w.text(service)) + "," + w.items(lists.allow) + "," +
                     w.items(lists.deny) + "},\n";

  out << "// The capability set: the permission catalogue and the resolved grants.\n"
      << "namespace acl_tables {\n"
      << "using namespace ::deskview::acl::tables;\n";
  // Every row builder above adds to the pools, so the pools are written only after all rows exist.
  // The row arrays follow so that their spans are recorded before spans() reads them.
  w.write_pools(out);
  w.array(out, "Permission", "permissions", permissions, permission_count);
  w.array(out, "Set", "sets", sets, set_count);
  w.array(out, "Entry", "entries", entries, catalogue.value().size());
  w.array(out, "Key", "allowed", allowed, grants.allowed.size());
  w.array(out, "Key", "denied", denied, grants.denied.size());
  w.array(out, "Scope", "command_scopes", command_scopes, grants.command_scopes.size());
  w.array(out, "Scope", "global_scopes", global_scopes, grants.global_scopes.size());
  // The emitted functions rebuild the catalogue and grants from these tables at run time, and
  // window patterns are compiled through the callback their caller passes in.
  out << "constexpr Tables tables{\n"
      << w.spans() << "    .app_commands_gated = " << (grants.app_commands_gated ? "true" : "false")
      << "};\n"
      << "}  // namespace acl_tables\n\n"
      << "::deskview::acl::PermissionCatalogue permission_catalogue() {\n"
      << "  return ::deskview::acl::tables::build_catalogue(acl_tables::tables);\n}\n\n"
      << "::deskview::acl::ResolvedGrants resolved_grants(\n"
      << "    ::deskview::GlobPattern (*compile_window_pattern)(std::string_view)) {\n"
      << "  return ::deskview::acl::tables::build_grants(acl_tables::tables, "
         "compile_window_pattern);\n}\n\n";
}
