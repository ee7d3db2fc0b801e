#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "deskview/acl.hpp"
#include "deskview/glob.hpp"

// The capability set as compiled-in constants. The context generator writes these tables;
// at start-up the shell builds the catalogue and the grant tables from them without reading
// or parsing anything (the window patterns aside, which go through the caller's compiler).
namespace deskview::acl::tables {

inline constexpr std::uint32_t absent = 0xffffffffu;

// `count` elements of a pool from `first`; a count of `absent` stands for an absent list.
struct List {
  std::uint32_t first = 0, count = 0;
};

// A scope value in prefix order: containers open, hold their values (an object's each after
// its key) and close with `end`.
enum class Op : std::uint8_t {
  object,
  array,
  end,
  key,
  text,
  int64,
  uint64,
  float64,
  yes,
  no,
  null
};
struct Token {
  Op op = Op::null;
  std::uint32_t index = 0;  // into `text` for key and text, into the number pools for numbers
};

// Texts are indices into `text`; text lists run over `refs`; scope lists over `item_start`.
struct Permission {
  std::uint32_t id = 0;
  List allow, deny;
  std::uint32_t description = absent;
  List scope_allow{0, absent}, scope_deny{0, absent}, platforms{0, absent};
  bool has_version = false;
  std::uint64_t version = 0;
};
struct Set {
  std::uint32_t id = 0, description = 0;
  List members;
};
struct Entry {
  std::uint32_t key = 0;
  bool has_default = false;
  Set default_set;
  List permissions, sets;         // runs over `permissions` and `sets`
  std::uint32_t schema = absent;  // a scope item
};
struct Shape {
  OriginKind origin = OriginKind::local;
  List windows, webviews;
  bool has_scope = false;
  std::uint64_t scope_id = 0;
  std::uint32_t remote_url = absent;
};
struct Key {
  std::uint32_t key = 0;
  List shapes;  // runs over `shape_refs`
};
struct Scope {
  std::uint64_t id = 0;       // command scopes
  std::uint32_t service = 0;  // global scopes
  List allow, deny;           // scope items
};

struct Tables {
  std::span<const std::string_view> text;
  std::span<const std::uint32_t> refs;
  std::span<const Token> tokens;
  std::span<const std::uint32_t> item_start;  // item i begins at tokens[item_start[i]]
  std::span<const std::int64_t> ints;
  std::span<const std::uint64_t> uints;
  std::span<const double> floats;
  std::span<const Permission> permissions;
  std::span<const Set> sets;
  std::span<const Entry> entries;
  std::span<const Shape> shapes;
  std::span<const std::uint32_t> shape_refs;
  std::span<const Key> allowed;
  std::span<const Key> denied;
  std::span<const Scope> command_scopes;
  std::span<const Scope> global_scopes;
  bool app_commands_gated = false;
};

PermissionCatalogue build_catalogue(const Tables& tables);
// Compiles every window and web-view pattern of every grant separately through `compile`.
ResolvedGrants build_grants(const Tables& tables, GlobPattern (*compile)(std::string_view pattern));

}  // namespace deskview::acl::tables
