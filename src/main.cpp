// veska_workspace: the VESKA desktop program.

#include "deskview/fatal.hpp"
#include "startup/run.hpp"

int main() {
  deskview::run_guarded([] { veska::run(); });
  return 0;
}
