// The compiled-in tables -> records, for the field kinds that config/ leaves unused: numbers,
// nested values, descriptions, versions, denied keys, remote grants and command scopes.
#include <gtest/gtest.h>

#include "deskview/acl_tables.hpp"

namespace {

using namespace deskview::acl::tables;
using deskview::acl::OriginKind;
using nlohmann::json;

// Compiles a glob for build_grants. Every pattern in these tables compiles, so value() is read
// without a check.
deskview::GlobPattern compile(std::string_view text) {
  return deskview::GlobPattern::compile(text).value();
}

// Texts are named by index into this list, either directly or through refs. refs[0] is 4, so the
// refs range {0, 1} names "run".
constexpr std::string_view text[] = {
    "x",         "default", "",  "p",    "run",          "stop",
    "Runs.",     "win",     "k", "deep", "plugin:x|run", "plugin:x|stop",
    "https://*", "tool*"};
constexpr std::uint32_t refs[] = {4, 5, 7, 3, 13};
// {"k": [1, -2, 2.5, true, null, {"deep": "x"}]}, then {"k": false}
constexpr Token tokens[] = {{Op::object, 0}, {Op::key, 8},     {Op::array, 0},  {Op::uint64, 0},
                            {Op::int64, 0},  {Op::float64, 0}, {Op::yes, 0},    {Op::null, 0},
                            {Op::object, 0}, {Op::key, 9},     {Op::text, 0},   {Op::end, 0},
                            {Op::end, 0},    {Op::end, 0},     {Op::object, 0}, {Op::key, 8},
                            {Op::no, 0},     {Op::end, 0}};
// The second item, {"k": false}, starts at token 14, after the fourteen tokens of the first item.
constexpr std::uint32_t item_start[] = {0, 14};
constexpr std::int64_t ints[] = {-2};
// The 1, the -2 and the 2.5 sit in separate pools, so each number is rebuilt with its own kind.
constexpr std::uint64_t uints[] = {1};
constexpr double floats[] = {2.5};
constexpr Permission permissions[] = {
    {3, {0, 1}, {1, 1}, 6, {0, 1}, {1, 1}, {2, 1}, true, 7},
};
constexpr Entry entries[] = {{0, true, {1, 2, {3, 1}}, {0, 1}, {0, 0}, 1}};
constexpr Shape shapes[] = {{OriginKind::remote, {2, 1}, {4, 1}, true, 9, 12},
                            {OriginKind::local, {2, 1}, {0, 0}, false, 0, absent}};
// The run key in allowed takes two shape_refs from index 0, which are shapes 1 then 0, so its
// first grant is local and its second remote. The stop key in denied takes shape_refs[2], which is
// shape 1 again.
constexpr std::uint32_t shape_refs[] = {1, 0, 1};
constexpr Key allowed[] = {{10, {0, 2}}};
constexpr Key denied[] = {{11, {2, 1}}};
// Scope id 9 is the one the remote shape carries: its allow list takes item 0 and its deny list
// item 1. The global scope of text 0, "x", allows item 1 alone.
constexpr Scope command_scopes[] = {{9, 0, {0, 1}, {1, 1}}};
constexpr Scope global_scopes[] = {{0, 0, {1, 1}, {0, 0}}};

// Designated initializers must follow the member order of Tables. sets is left empty.
constexpr Tables tables{.text = text,
                        .refs = refs,
                        .tokens = tokens,
                        .item_start = item_start,
                        .ints = ints,
                        .uints = uints,
                        .floats = floats,
                        .permissions = permissions,
                        .sets = {},
                        .entries = entries,
                        .shapes = shapes,
                        .shape_refs = shape_refs,
                        .allowed = allowed,
                        .denied = denied,
                        .command_scopes = command_scopes,
                        .global_scopes = global_scopes,
                        .app_commands_gated = true};

// The two token items, as parsed values to compare against.
const json nested = json::parse(R"({"k": [1, -2, 2.5, true, null, {"deep": "x"}]})");
const json flag = json::parse(R"({"k": false})");

TEST(Tables, BuildEveryFieldOfTheCatalogue) {
  auto catalogue = build_catalogue(tables);
  ASSERT_EQ(catalogue.size(), 1u);
  const auto& entry = catalogue.at("x");
  ASSERT_TRUE(entry.default_set.has_value());
  EXPECT_EQ(*entry.default_set, (deskview::acl::PermissionSetRecord{"default", "", {"p"}}));
  // Item 1 also serves as the entry's global scope schema.
  EXPECT_EQ(entry.global_scope_schema, flag);
  const auto& p = entry.permissions.at("p");
  EXPECT_EQ(p, (deskview::acl::PermissionRecord{"p",
                                                {"run"},
                                                {"stop"},
                                                "Runs.",
                                                std::vector<json>{nested},
                                                std::vector<json>{flag},
                                                std::vector<std::string>{"win"},
                                                7}));
  const json& numbers = p.scope_allow->at(0).at("k");  // numbers keep their kind
  EXPECT_TRUE(numbers[0].is_number_unsigned());
  EXPECT_TRUE(numbers[1].is_number_integer() && !numbers[1].is_number_unsigned());
  EXPECT_TRUE(numbers[2].is_number_float());
}

// build_grants takes a glob compiler for the window and webview patterns. The shapes supply each
// grant's origin, patterns, scope id and remote URL.
TEST(Tables, BuildEveryKindOfGrant) {
  auto grants = build_grants(tables, &compile);
  // The gate flag is carried over from the tables.
  EXPECT_TRUE(grants.app_commands_gated);
  const auto& run = grants.allowed.at("plugin:x|run");
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0].origin, OriginKind::local);
  EXPECT_FALSE(run[0].scope_id.has_value());
  EXPECT_EQ(run[1].origin, OriginKind::remote);
  EXPECT_EQ(run[1].windows.at(0).text(), "win");
  EXPECT_EQ(run[1].webviews.at(0).text(), "tool*");
  EXPECT_EQ(run[1].scope_id, 9u);
  EXPECT_EQ(run[1].remote_url_pattern, "https://*");
  EXPECT_EQ(grants.denied.at("plugin:x|stop").size(), 1u);
  EXPECT_EQ(grants.command_scopes.at(9), (deskview::acl::ScopeLists{{nested}, {flag}}));
  EXPECT_EQ(grants.global_scopes.at("x"), (deskview::acl::ScopeLists{{flag}, {}}));
}

}  // namespace
