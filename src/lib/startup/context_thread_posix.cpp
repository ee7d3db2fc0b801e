/*
 * Runs the context builder on a pthread with a chosen stack size and hands its result back. The
 * caller fills a Job on its own stack. The thread body moves the assets into the builder and
 * stores the context in the Job. The caller joins before reading it, which keeps the Job alive as
 * long as the thread uses it. Any failure leaves the result empty.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "base/os_error.hpp"
#include "deskview/fatal.hpp"

namespace veska {
namespace {

constexpr char thread_name[] = "build-context";

struct Job {
  const ContextBuilder& build;
  std::unique_ptr<deskview::EmbeddedFiles> assets;
  std::optional<deskview::AppContext> result;
};

void* context_thread_body(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), thread_name);
  // Every exception is caught here, so none leaves the thread start routine.
  try {
    job->result.emplace(job->build(std::move(job->assets)));
  } catch (const deskview::FatalFailure&) {
    // Reported already; the empty result tells start-up.
  } catch (const std::exception& e) {
    deskview::write_failure_report(std::string("unexpected exception: ") + e.what());
  } catch (...) {
    deskview::write_failure_report("unexpected exception");
  }
  return nullptr;
}

}  // namespace

deskview::AppContext build_context_on_thread(const ContextBuilder& build,
                                             std::unique_ptr<deskview::EmbeddedFiles> assets,
                                             std::size_t stack_size) {
  Job job{build, std::move(assets), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failure = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  // The thread is created only when the stack size was accepted; either call's error number lands
  // in `failure`.
  if (failure == 0) failure = pthread_create(&thread, &attributes, context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (failure != 0)
    deskview::fatal("unable to create thread with 8MiB stack: " + base::system_error_text(failure));
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fputs("the generated application context failed while it was being created\n", stderr);
    deskview::exit_process(101);
  }
  return std::move(*job.result);
}

}  // namespace veska
