#pragma once

#include "deskview/invoke.hpp"

namespace veska {

// The shell's handler for the page's own commands: matches the eight workspace commands,
// reads their arguments by key, runs the command and answers the call. Returns false, leaving
// the call unanswered, for any other name.
bool dispatch_command(deskview::Invoke& call);

}  // namespace veska
