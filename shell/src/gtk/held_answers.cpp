/*
 * Holds byte answers under random tickets so a page can fetch their later parts in order. hold
 * stores the shared bytes and starts a GLib timeout. take_part serves only the expected next part,
 * only to the same view, and drops the answer after its last part. The timeout drops idle answers
 * and stops once nothing is held.
 */
#include "held_answers.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <glib.h>

#include "system/system_random.hpp"

namespace deskview::gtk {
namespace {

// A page that has not fetched its next part for this long is taken to be gone.
constexpr gint64 idle_limit_us = gint64{60} * G_USEC_PER_SEC;
constexpr guint sweep_every_s = 10;

// Sixteen random bytes written as 32 lowercase hex characters, high nibble first.
std::string new_ticket() {
  std::array<std::uint8_t, 16> random{};
  fill_random(random);
  static constexpr char hex[] = "0123456789abcdef";
  std::string ticket;
  for (const std::uint8_t b : random) {
    ticket += hex[b >> 4];
    ticket += hex[b & 15];
  }
  return ticket;
}

}  // namespace

BodyStream byte_part(SharedBytes bytes, std::size_t begin, std::size_t end) {
  // The read position is shared, so the callback advances it without being mutable; each call
  // gives at most answer_piece_size bytes, and 0 once end is reached.
  auto next = std::make_shared<std::size_t>(begin);
  return {end - begin, [bytes = std::move(bytes), next, end](std::span<char> out) {
            const std::size_t n = std::min({out.size(), answer_piece_size, end - *next});
            if (n) std::memcpy(out.data(), bytes->data() + *next, n);
            *next += n;
            return n;
          }};
}

std::size_t part_count(std::size_t size) {
  // Rounds up: 8 MiB is one part, 8 MiB plus one byte is two, and 0 bytes is one part so that an
  // empty answer still gets a response.
  return size == 0 ? 1 : (size - 1) / answer_part_size + 1;
}

HeldAnswers::~HeldAnswers() {
  if (sweeper_) g_source_remove(sweeper_);
}

std::string HeldAnswers::hold(const void* view, SharedBytes bytes) {
  std::string ticket = new_ticket();
  // next starts at 1 because part 0 leaves with the call's own response.
  held_.insert_or_assign(ticket, Held{view, std::move(bytes), 1, g_get_monotonic_time()});
  if (!sweeper_) sweeper_ = g_timeout_add_seconds(sweep_every_s, &HeldAnswers::sweep, this);
  return ticket;
}

std::optional<BodyStream> HeldAnswers::take_part(std::string_view ticket, std::size_t index,
                                                 const void* view) {
  auto it = held_.find(ticket);
  if (it == held_.end() || it->second.view != view || it->second.next != index) return {};
  Held& held = it->second;
  const std::size_t size = held.bytes->size();
  const std::size_t begin = index * answer_part_size;
  BodyStream part = byte_part(held.bytes, begin, std::min(size, begin + answer_part_size));
  held.used = g_get_monotonic_time();
  // The part holds its own reference to the bytes, so erasing the answer after its last part does
  // not cut that part short.
  if (++held.next == part_count(size)) held_.erase(it);
  return part;
}

int HeldAnswers::sweep(void* data) {
  auto* self = static_cast<HeldAnswers*>(data);
  const gint64 now = g_get_monotonic_time();
  std::erase_if(self->held_,
                [now](const auto& entry) { return now - entry.second.used > idle_limit_us; });
  if (!self->held_.empty()) return G_SOURCE_CONTINUE;
  self->sweeper_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace deskview::gtk
