#pragma once

#include <windows.h>

#include <thread>

#include "server.hpp"
#include "watcher/watcher.hpp"

namespace watcher {

// A watcher's own thread, and the channels and semaphore that reach it.
struct Watcher::Impl {
  HANDLE wakeup = nullptr;
  Sender<win32::Command> commands;
  Receiver<win32::Ack> acks;
  std::thread thread;

  Impl(HANDLE semaphore, Sender<win32::Command> to_thread, Receiver<win32::Ack> from_thread)
      : wakeup(semaphore), commands(std::move(to_thread)), acks(std::move(from_thread)) {}
  ~Impl();
};

}  // namespace watcher
