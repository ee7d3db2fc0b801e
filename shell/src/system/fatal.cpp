#include "deskview/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "system/leak_check.hpp"
#include "system/thread_name.hpp"

namespace deskview {

void write_failure_report(std::string_view message, std::source_location where) {
  const std::string report = "thread '" + current_thread_name().value_or("<unnamed>") +
                             "' failed at " + where.file_name() + ":" +
                             std::to_string(where.line()) + ":" + std::to_string(where.column()) +
                             ":\n" + std::string(message) + "\n";
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
}

void fatal(std::string_view message, std::source_location where) {
  write_failure_report(message, where);
  throw FatalFailure{};
}

void exit_process(int code) {
  // A failing end leaves work in flight, so only a clean end is checked for leaks.
  if (code == 0) check_leaks();
  std::fflush(nullptr);
  std::_Exit(code);
}

namespace detail {

void fail_with_current_exception() noexcept {
  try {
    throw;
  } catch (const FatalFailure&) {
    // The report is written already.
  } catch (const std::exception& e) {
    write_failure_report(std::string("unexpected exception: ") + e.what());
  } catch (...) {
    write_failure_report("unexpected exception");
  }
  exit_process(101);
}

}  // namespace detail
}  // namespace deskview
