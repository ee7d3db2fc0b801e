// "fs": file commands for pages, each path checked against the plugin's scope before anything
// on disk is touched.

#include <map>

#include "app_core.hpp"
#include "base/resolve_links.hpp"
#include "calls/call_args.hpp"
#include "deskview/args.hpp"
#include "deskview/context.hpp"
#include "deskview/plugins.hpp"
#include "plugins/fs/file_ops.hpp"
#include "plugins/fs/open_files.hpp"
#include "plugins/fs/path_scope.hpp"
#include "services/path/base_dirs.hpp"

namespace deskview::plugins {
namespace {

// What one command needs besides its arguments.
struct Call {
  // References only: a Call lives for the duration of one handler, inside FsPlugin::answer.
  const Invoke& invoke;
  const CallArgs& args;
  const PathScope& scope;
  // The table belongs to the app core, not to the call, so ids from "open" stay valid in later
  // commands.
  ResourceTable& resources() const { return detail::core_of(invoke.app()).resources(); }
};

// What an operation reaches when the path's last component is a link: the link itself
// (remove, rename, mkdir), or what it points to (everything that opens or examines).
enum class Reach { entry, target };

// The path under `key`, made plain ("." and ".." taken back), once the scope allows it both as
// written and with its links resolved: a link inside the scope must not lead out of it, nor a
// second name lead into a denied folder.
Result<std::string> scoped_path(const Call& call, std::string_view key, Reach reach) {
  // Example: "/home/u/docs/../secret" becomes "/home/u/secret". That path is checked, then its
  // links are resolved and checked again. The caller gets the unresolved normal path, so the
  // operation acts on the path as written.
  auto path = call.args.string(key);
  if (!path) return std::move(path).take_error();
  const auto normal = normalize_absolute_path(path.value());
  if (!normal || !call.scope.allows(*normal)) return error("forbidden path: " + path.value());
  // Reach::entry leaves the last component unresolved, so removing or renaming a link is judged by
  // where the link sits, not by where it points.
  auto resolved = base::files::resolve_links(*normal, reach == Reach::target);
  if (!resolved) return error(base::files::file_error_text(resolved.error()));
  if (!call.scope.allows(resolved.value())) return error("forbidden path: " + path.value());
  return *normal;
}

// An absent key gives the fallback. A present value that is not a boolean fails through
// args.boolean.
Result<bool> flag(const CallArgs& args, std::string_view key, bool fallback) {
  return args.has(key) ? args.boolean(key) : Result<bool>(fallback);
}

Result<unsigned> mode(const CallArgs& args, unsigned fallback) {
  if (!args.has("mode")) return fallback;
  auto value = args.id("mode");
  if (!value) return std::move(value).take_error();
  // 07777 allows the setuid, setgid and sticky bits plus rwx for all, so 0o10000 is refused.
  if (value.value() > 07777) return args.invalid("mode", "expected permission bits up to 0o7777");
  return value.value();
}

Result<file_ops::OpenOptions> open_options(const CallArgs& args, file_ops::OpenOptions options) {
  // Each key is paired with the field it sets, so one loop applies every present flag over the
  // given defaults. The first bad value ends the call.
  for (auto [key, field] : {std::pair{"read", &options.read},
                            {"write", &options.write},
                            {"append", &options.append},
                            {"truncate", &options.truncate},
                            {"create", &options.create},
                            {"createNew", &options.create_new}}) {
    auto value = flag(args, key, *field);
    if (!value) return std::move(value).take_error();
    *field = value.value();
  }
  auto bits = mode(args, options.mode);
  if (!bits) return std::move(bits).take_error();
  options.mode = bits.value();
  return options;
}

// Its errors name the command as the page sent it, "plugin:fs|write_file", as they always have.
Result<std::vector<std::uint8_t>> data(const Call& call) {
  // The bytes are read through Args, not CallArgs, so any failure names the command as it was
  // sent.
  return Args(call.invoke.command(), call.invoke.payload()).bytes("data");
}

Answer exists(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  return file_ops::exists(path.value());
}

Answer mkdir(const Call& call) {
  auto path = scoped_path(call, "path", Reach::entry);
  if (!path) return std::move(path).take_error();
  auto recursive = flag(call.args, "recursive", false);
  if (!recursive) return std::move(recursive).take_error();
  auto bits = mode(call.args, 0777);
  if (!bits) return std::move(bits).take_error();
  return file_ops::make_dir(path.value(), recursive.value(), bits.value());
}

Answer open(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  // Starts from all-false options, so only flags the page sent are set.
  auto options = open_options(call.args, {});
  if (!options) return std::move(options).take_error();
  // Asked for no access at all: read.
  auto& o = options.value();
  if (!o.read && !o.write && !o.append) o.read = true;
  auto fd = file_ops::open_file(path.value(), o);
  if (!fd) return std::move(fd).take_error();
  // The answer is the new resource id. The descriptor now belongs to the OpenFile.
  return call.resources().add(std::make_shared<OpenFile>(fd.value()));
}

Answer read_dir(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  return file_ops::read_dir(path.value());
}

Answer read_file(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  auto content = file_ops::read_file(path.value());
  if (!content) return std::move(content).take_error();
  return ByteArray{std::move(content).value()};
}

Answer read_text_file(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  auto content = file_ops::read_file(path.value());
  if (!content) return std::move(content).take_error();
  const auto& bytes = content.value();
  // The bytes are copied unchanged, with no decoding or validation here.
  return std::string(bytes.begin(), bytes.end());
}

Answer read_text_file_lines(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  // Only reading is asked for. The LineReader then owns the descriptor.
  auto fd = file_ops::open_file(path.value(), file_ops::OpenOptions{.read = true});
  if (!fd) return std::move(fd).take_error();
  return call.resources().add(std::make_shared<LineReader>(fd.value()));
}

Answer read_text_file_lines_next(const Call& call) {
  auto rid = call.args.id("rid");
  if (!rid) return std::move(rid).take_error();
  auto reader = call.resources().get<LineReader>(rid.value());
  if (!reader) return error("no line reader with id " + std::to_string(rid.value()));
  auto line = reader->next();
  if (!line) return std::move(line).take_error();
  // At the end, the reader is closed and null is answered, so its id is no longer valid. After a
  // read error, the reader stays open.
  if (!line.value()) {
    call.resources().close(rid.value());
    return nullptr;
  }
  return std::move(*line.value());
}

Answer remove(const Call& call) {
  auto path = scoped_path(call, "path", Reach::entry);
  if (!path) return std::move(path).take_error();
  auto recursive = flag(call.args, "recursive", false);
  if (!recursive) return std::move(recursive).take_error();
  return file_ops::remove(path.value(), recursive.value());
}

Answer rename(const Call& call) {
  auto from = scoped_path(call, "oldPath", Reach::entry);
  if (!from) return std::move(from).take_error();
  // Both names are checked as entries, so renaming a link moves the link, not its target.
  auto to = scoped_path(call, "newPath", Reach::entry);
  if (!to) return std::move(to).take_error();
  return file_ops::rename(from.value(), to.value());
}

Answer stat(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  return file_ops::stat(path.value());
}

// No path is checked here: the scope was applied when "open" produced the id.
Answer write(const Call& call) {
  auto rid = call.args.id("rid");
  if (!rid) return std::move(rid).take_error();
  auto file = call.resources().get<OpenFile>(rid.value());
  if (!file) return error("no open file with id " + std::to_string(rid.value()));
  auto bytes = data(call);
  if (!bytes) return std::move(bytes).take_error();
  return file_ops::write_all(file->fd(), bytes.value());
}

Answer write_file(const Call& call) {
  auto path = scoped_path(call, "path", Reach::target);
  if (!path) return std::move(path).take_error();
  // Defaults to writing with creation. A "truncate" sent by the page is overridden: append keeps
  // the content, and anything else replaces it.
  auto options = open_options(call.args, {.write = true, .create = true});
  if (!options) return std::move(options).take_error();
  auto& o = options.value();
  o.truncate = !o.append;
  auto bytes = data(call);
  if (!bytes) return std::move(bytes).take_error();
  return file_ops::write_file(path.value(), bytes.value(), o);
}

using Handler = Answer (*)(const Call&);
// Command names as pages send them after the plugin prefix. FsPlugin::commands registers every
// entry.
const std::map<std::string_view, Handler> handlers{
    {"exists", &exists},
    {"mkdir", &mkdir},
    {"open", &open},
    {"read_dir", &read_dir},
    {"read_file", &read_file},
    {"read_text_file", &read_text_file},
    {"read_text_file_lines", &read_text_file_lines},
    {"read_text_file_lines_next", &read_text_file_lines_next},
    {"remove", &remove},
    {"rename", &rename},
    {"stat", &stat},
    {"write", &write},
    {"write_file", &write_file},
};

class FsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  // Settings that are not an object are ignored. An absent or null requireLiteralLeadingDot keeps
  // the default, and any other non-boolean value fails initialization.
  Result<void> initialize(const App& app, const Json& settings) override {
    identifier_ = app.context().config.identifier;
    settings_ = settings;
    if (settings.is_object()) {
      const auto dot = settings.find("requireLiteralLeadingDot");
      if (dot != settings.end() && !dot->is_null()) {
        if (!dot->is_boolean()) return error("requireLiteralLeadingDot must be true or false");
        options_.require_literal_leading_dot = dot->get<bool>();
      }
    }
    return {};
  }

  Commands commands() override {
    Commands table;
    // Each command is wrapped so that it runs through answer, which builds that call's scope
    // before the handler sees it.
    for (auto [command, run] : handlers)
      table.now(std::string(command),
                [this, run](Args& args, const Invoke& invoke, const acl::CallScopes& scopes) {
                  return answer(args, run, invoke, scopes);
                });
    return table;
  }

 private:
  // A new PathScope is compiled on each call from that call's scopes, including link resolution of
  // the pattern folders. Nothing about scope is cached between calls.
  Answer answer(const Args& call_args, Handler run, const Invoke& invoke,
                const acl::CallScopes& scopes) const {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    // A local copy that the resolver lambda captures by reference for the life of this call.
    const std::string identifier = identifier_;
    const PathScope scope(
        scopes,
        [&](std::string_view variable) -> std::optional<std::string> {
          // An unknown variable gives nullopt, and compile then skips that scope item.
          const auto dir = base_directory_from_variable(variable);
          if (!dir) return std::nullopt;
          return resolve_base_directory(*dir, identifier);
        },
        options_,
        [](std::string_view folder) -> std::optional<std::string> {
          // Resolves every link in the folder. A failure gives nullopt, and the pattern then gets
          // no resolved twin.
          auto resolved = base::files::resolve_links(folder, true);
          if (!resolved) return std::nullopt;
          return std::move(resolved).value();
        });
    return run(Call{invoke, args.value(), scope});
  }

  std::string identifier_;
  Json settings_;
  PathScope::Options options_;
};

}  // namespace

std::unique_ptr<Plugin> fs() {
  return std::make_unique<FsPlugin>();
}

}  // namespace deskview::plugins
