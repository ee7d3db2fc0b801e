#pragma once

#include <optional>
#include <string>

#include "base/unique_fd.hpp"
#include "deskview/result.hpp"
#include "resources.hpp"

// What a page holds by id after "open" or "read_text_file_lines"; released by
// "plugin:resources|close", or by the last line for a line reader.
namespace deskview::plugins {

class OpenFile : public Resource {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  int fd() const { return fd_.get(); }

 private:
  base::UniqueFd fd_;
};

// Reads a text file line by line: lines end at "\n", and a "\r" before it is dropped.
class LineReader : public Resource {
 public:
  explicit LineReader(int fd) : file_(fd) {}
  // The next line, or nothing after the last one.
  Result<std::optional<std::string>> next();

 private:
  OpenFile file_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool at_end_ = false;
};

}  // namespace deskview::plugins
