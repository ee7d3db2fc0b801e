#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deskview/invoke.hpp"

namespace deskview::plugins {

struct Note {
  std::string title;
  std::string body;
  std::optional<std::string> icon;  // an icon name or a file path
};

// Hands notifications to the desktop's notification server. The server is reached over the
// session bus, which may be slow or absent, so the calls run on a thread of the notifier's own
// and never hold up the UI thread; each batch answers null once shown, or the first failure.
class Notifier {
 public:
  // Registers the application under `app_name`, once for the process.
  explicit Notifier(const std::string& app_name);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void show(std::vector<Note> notes, Responder answer);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace deskview::plugins
