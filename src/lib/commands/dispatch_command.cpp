/*
 * Maps a call's command name to one of eight workspace commands. For a match, it reads the
 * arguments the command needs by key, runs the matching workspace function and answers through the
 * call's responder. dispatch_command matches first and returns false for an unknown name without
 * touching the call. For a matched call, run answers with the first argument error, the command's
 * error or its result.
 */
#include "commands/dispatch_command.hpp"

#include <optional>
#include <string_view>

#include "commands/workspace_commands.hpp"
#include "deskview/args.hpp"
#include "entry_json.hpp"
#include "watch/watch_directory.hpp"

namespace veska {
namespace {

enum class Command {
  read_dir,
  read_file,
  write_file,
  delete_path,
  rename_path,
  get_file_url,
  watch_directory,
  create_directory,
};

// By length first: most names that are none of ours end there.
std::optional<Command> match(std::string_view name) {
  // At most two of our names share a length, so each case compares against no more than two
  // literals; e.g. an 11-character name is tested only against delete_path and rename_path.
  switch (name.size()) {
    case 8:
      if (name == "read_dir") return Command::read_dir;
      break;
    case 9:
      if (name == "read_file") return Command::read_file;
      break;
    case 10:
      if (name == "write_file") return Command::write_file;
      break;
    case 11:
      if (name == "delete_path") return Command::delete_path;
      if (name == "rename_path") return Command::rename_path;
      break;
    case 12:
      if (name == "get_file_url") return Command::get_file_url;
      break;
    case 15:
      if (name == "watch_directory") return Command::watch_directory;
      break;
    case 16:
      if (name == "create_directory") return Command::create_directory;
      break;
  }
  return std::nullopt;
}

// For commands without a value: success resolves with null, and failure rejects with the error
// text.
void answer(const deskview::Responder& responder, const deskview::Result<void>& outcome) {
  if (outcome) {
    responder.resolve_null();
  } else {
    responder.reject_message(outcome.error());
  }
}

// For commands with a value: the caller's write decides how the value is sent, so each command
// keeps its own conversion.
template <class T, class Write>
void answer(const deskview::Responder& responder, const deskview::Result<T>& outcome, Write write) {
  if (outcome) {
    write(outcome.value());
  } else {
    responder.reject_message(outcome.error());
  }
}

// Reads the arguments in order, rejecting with the first that fails, then runs and answers.
void run(Command command, deskview::Invoke& call) {
  const deskview::Responder& responder = call.responder();
  deskview::Args args(call);
  // Returns true after rejecting with the read's error. Since reads stop at the first failure, a
  // rename_path call missing both keys is rejected with the "from" error only.
  auto rejected = [&](const auto& read) {
    if (read) return false;
    responder.reject_message(read.error());
    return true;
  };
  switch (command) {
    case Command::read_dir: {
      auto path = args.borrowed_str("path");
      if (rejected(path)) return;
      answer(responder, read_dir(path.value()), [&](const std::vector<FileEntry>& entries) {
        responder.resolve(entries_to_json(entries));
      });
      return;
    }
    case Command::read_file: {
      auto path = args.borrowed_str("path");
      if (rejected(path)) return;
      auto content = read_file(path.value());
      // Answered without answer() so the bytes can be moved into resolve_bytes; answer() gives its
      // callback only a const reference.
      if (!content) return responder.reject_message(content.error());
      responder.resolve_bytes(std::move(content).value());
      return;
    }
    case Command::write_file: {
      auto path = args.borrowed_str("path");
      if (rejected(path)) return;
      auto content = args.bytes("content");
      if (rejected(content)) return;
      answer(responder, write_file(path.value(), content.value()));
      return;
    }
    case Command::delete_path:
    case Command::create_directory: {
      auto path = args.borrowed_str("path");
      if (rejected(path)) return;
      // The two commands read the same argument and differ only in the function run.
      answer(responder, command == Command::delete_path ? delete_path(path.value())
                                                        : create_directory(path.value()));
      return;
    }
    case Command::rename_path: {
      auto from = args.borrowed_str("from");
      if (rejected(from)) return;
      auto to = args.borrowed_str("to");
      if (rejected(to)) return;
      answer(responder, rename_path(from.value(), to.value()));
      return;
    }
    case Command::get_file_url: {
      auto path = args.borrowed_str("path");
      if (rejected(path)) return;
      answer(responder, get_file_url(path.value()),
             [&](const std::string& url) { responder.resolve(deskview::Json(url)); });
      return;
    }
    case Command::watch_directory: {
      // The application handle is the caller's; an "app" key in the payload plays no part.
      auto path = args.string("path");
      if (rejected(path)) return;
      answer(responder, watch_directory(call.app(), std::move(path).value()));
      return;
    }
  }
}

}  // namespace

bool dispatch_command(deskview::Invoke& call) {
  const std::optional<Command> command = match(call.command());
  if (!command) return false;
  run(*command, call);
  return true;
}

}  // namespace veska
