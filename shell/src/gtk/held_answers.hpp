#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/body_stream.hpp"

namespace deskview::gtk {

// A byte answer goes to the page as raw bytes in sequential parts: the first with the call's
// response, the others fetched by the start script one after another. The engine's cost per
// response grows faster than linearly with its number of pieces, so a large answer is cut into
// parts; a piece larger than what the engine sends inline costs a shared-memory mapping, so
// the pieces stay below it (bench/e2e/read_file.py measures both).
inline constexpr std::size_t answer_part_size = std::size_t{8} << 20;
inline constexpr std::size_t answer_piece_size = 4000;

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The bytes [begin, end) of `bytes`, handed out at most answer_piece_size at a time.
BodyStream byte_part(SharedBytes bytes, std::size_t begin, std::size_t end);

// The number of parts of an answer of `size` bytes (an empty answer has one).
std::size_t part_count(std::size_t size);

// Answers whose later parts a page has yet to fetch. An answer is let go with its last part,
// or once its page has not asked for a part for a while (the page went away). UI thread only;
// a web view is known by its address alone.
class HeldAnswers {
 public:
  HeldAnswers() = default;
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;
  ~HeldAnswers();

  // Keeps `bytes`, whose part 0 is on its way, for the page in `view`; returns the ticket that
  // the page fetches the other parts with.
  std::string hold(const void* view, SharedBytes bytes);
  // Part `index` of the answer `ticket`: only the next part, and only for the web view that
  // made the call.
  std::optional<BodyStream> take_part(std::string_view ticket, std::size_t index, const void* view);
  std::size_t size() const { return held_.size(); }

 private:
  struct Held {
    const void* view;
    SharedBytes bytes;
    std::size_t next;
    std::int64_t used;  // monotonic microseconds
  };
  static int sweep(void* self);

  std::map<std::string, Held, std::less<>> held_;
  unsigned sweeper_ = 0;
};

}  // namespace deskview::gtk
