#pragma once

namespace deskview {

// In a build with LeakSanitizer, checks for leaks now and ends the process with the sanitizer's
// exit code when it finds any; elsewhere does nothing. The program ends through _Exit, which
// skips the check the sanitizer would otherwise run at exit.
void check_leaks();

}  // namespace deskview
