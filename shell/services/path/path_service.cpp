// "path": the base directories and lexical path operations.

#include <cctype>
#include <filesystem>
#include <system_error>

#include "calls/call_args.hpp"
#include "deskview/context.hpp"
#include "services/builtin.hpp"
#include "services/path/base_dirs.hpp"
#include "services/path/path_rules.hpp"

namespace deskview::services {
namespace {

// A page names a directory by its name or by its number, counted from 1.
const std::span<const NamedDirectory> directories = named_directories();

// Compares byte by byte after folding each byte with std::tolower under the current C locale, so
// "Home" matches "home". Names of different lengths never match.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A string is matched case-insensitively against the directory table in its order, and the first
// match wins. A number must be stored as an unsigned integer from 1 to the table size: with 5
// entries, 3 gives directories[2]. Zero, 6, a negative or fractional number, or any other JSON
// type gives the range error.
Result<const NamedDirectory*> directory_arg(const CallArgs& args) {
  auto value = args.value("directory");
  if (!value) return std::move(value).take_error();
  const Json& v = *value.value();
  if (v.is_string()) {
    for (const auto& entry : directories)
      if (same_name(entry.name, v.get_ref<const std::string&>())) return &entry;
    return args.invalid("directory", "unknown directory \"" + v.get<std::string>() + "\"");
  }
  // The index is shifted down by one because pages count directories from 1.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() >= 1 &&
      v.get<std::uint64_t>() <= directories.size())
    return &directories[v.get<std::uint64_t>() - 1];
  return args.invalid("directory", "expected a directory name or a number from 1 to " +
                                       std::to_string(directories.size()) + ", got " +
                                       describe_json(v));
}

// A string that path_rules::check rejects becomes an invalid-argument error for `key`, carrying
// the rule's message. A path holding a NUL byte never reaches a path rule.
Result<std::string> checked_path(const CallArgs& args, std::string_view key) {
  auto path = args.string(key);
  if (!path) return path;
  if (auto ok = path_rules::check(path.value()); !ok) return args.invalid(key, ok.error());
  return path;
}

// Each element must be a string that passes path_rules::check. The first bad element ends the
// read, so no partial list is returned. An empty array gives an empty vector.
Result<std::vector<std::string>> checked_paths(const CallArgs& args, std::string_view key) {
  auto value = args.value(key);
  if (!value) return std::move(value).take_error();
  if (!value.value()->is_array())
    return args.invalid(key, "expected an array of strings, got " + describe_json(*value.value()));
  std::vector<std::string> parts;
  for (const Json& part : *value.value()) {
    if (!part.is_string())
      return args.invalid(key, "expected an array of strings, found " + describe_json(part));
    if (auto ok = path_rules::check(part.get_ref<const std::string&>()); !ok)
      return args.invalid(key, ok.error());
    parts.push_back(part.get<std::string>());
  }
  return parts;
}

// The directory argument is checked first, then "path", and only then the base directory. A bad
// argument is therefore reported even on a system where that directory is unavailable.
Answer resolve_directory(const CallArgs& args, const AppContext& context) {
  auto named = directory_arg(args);
  if (!named) return std::move(named).take_error();
  std::string relative;
  if (args.has("path")) {
    auto path = checked_path(args, "path");
    if (!path) return std::move(path).take_error();
    if (path_rules::is_absolute(path.value()))
      return args.invalid("path", "expected a path relative to the directory");
    // Normalizing before the test catches ".." hidden inside the path. "a/../../b" becomes "../b"
    // and is refused, while "a/../b" becomes "b" and is accepted.
    relative = path_rules::normalize(path.value());
    if (relative == ".." || relative.starts_with("../"))
      return args.invalid("path", "the path leads out of the directory");
  }
  auto folder = resolve_base_directory(named.value()->directory, context.config.identifier);
  if (!folder)
    return error("the " + std::string(named.value()->name) +
                 " directory is not available on this system");
  // normalize keeps a trailing separator, so "./" also means the directory itself. In these cases
  // the base folder is returned as resolve_base_directory gave it, without passing through join.
  if (relative.empty() || relative == "." || relative == "./") return *folder;
  // join normalizes the result, so the folder and the relative part meet at exactly one separator.
  return path_rules::join({*folder, relative});
}

// When the working directory cannot be read, "/" is used instead, so "resolve" still gets an
// absolute base.
std::string current_folder() {
  std::error_code failed;
  auto cwd = std::filesystem::current_path(failed);
  return failed ? std::string("/") : cwd.string();
}

// A command over its arguments.
template <class F>
auto with_args(F run) {
  // The raw arguments are turned into CallArgs first, and a failure there ends the command before
  // `run` is called. The returned lambda holds its own copy of `run`.
  return [run](Args& call_args, const Invoke& call) -> Answer {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    return run(args.value(), call);
  };
}

// A command over the list of paths under "paths".
template <class F>
auto on_paths(F run) {
  // The Invoke is dropped here, so a "paths" command sees only the checked list.
  return with_args([run](const CallArgs& args, const Invoke&) -> Answer {
    auto parts = checked_paths(args, "paths");
    if (!parts) return std::move(parts).take_error();
    return run(parts.value());
  });
}

// A command over the path under "path".
template <class F>
auto on_path(F run) {
  // The CallArgs are passed on with the checked path so a command can read further keys, as
  // basename does with "ext".
  return with_args([run](const CallArgs& args, const Invoke&) -> Answer {
    auto path = checked_path(args, "path");
    if (!path) return std::move(path).take_error();
    return run(path.value(), args);
  });
}

// "ext" is optional. When it is absent an empty suffix is passed, which removes nothing. For
// example, "/a/b.txt" with ".txt" gives "b", but ".txt" with ".txt" stays ".txt" because the
// suffix would be the whole name.
Answer basename(const std::string& path, const CallArgs& args) {
  auto suffix = args.optional_string("ext");
  if (!suffix) return std::move(suffix).take_error();
  return path_rules::basename(path, suffix.value().value_or(""));
}

class PathService : public Plugin {
 public:
  std::string_view name() const override { return "path"; }

  // The helpers `paths` and `path` capture `table` by reference, so they are only used inside this
  // call. Every command is registered with `now`.
  Commands commands() override {
    using Paths = std::vector<std::string>;
    using Path = const std::string&;
    Commands table;
    auto paths = [&](std::string_view name, auto run) {
      table.now(std::string(name), on_paths(run));
    };
    auto path = [&](std::string_view name, auto run) {
      table.now(std::string(name), on_path(run));
    };
    // resolve_directory is the only path command that reaches the application context, through the
    // Invoke.
    table.now("resolve_directory", with_args([](const CallArgs& args, const Invoke& call) {
                return resolve_directory(args, call.app().context());
              }));
    // The working directory is read each time the command runs, not when it is registered.
    paths("resolve", [](const Paths& parts) -> Answer {
      return path_rules::resolve(parts, current_folder());
    });
    paths("join", [](const Paths& parts) -> Answer { return path_rules::join(parts); });
    path("normalize", [](Path p, const CallArgs&) -> Answer { return path_rules::normalize(p); });
    path("is_absolute",
         [](Path p, const CallArgs&) -> Answer { return path_rules::is_absolute(p); });
    path("dirname", [](Path p, const CallArgs&) -> Answer { return path_rules::dirname(p); });
    path("extname", [](Path p, const CallArgs&) -> Answer { return path_rules::extname(p); });
    // This is the local basename above, not path_rules::basename, because it also needs the "ext"
    // argument.
    path("basename", &basename);
    return table;
  }
};

}  // namespace

std::unique_ptr<Plugin> path_service() {
  return std::make_unique<PathService>();
}

}  // namespace deskview::services
