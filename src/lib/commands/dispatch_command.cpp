#include "commands/dispatch_command.hpp"

namespace veska {

bool dispatch_command(deskview::Invoke& call) {
  (void)call;
  return false;
}

}  // namespace veska
