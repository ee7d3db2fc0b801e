/*
 * Reads a whole GInputStream into one string through a chain of asynchronous reads. A heap
 * BodyRead carries the stream reference, the buffer, the current piece size, the limit and the
 * callback. read_next grows the buffer by one piece and hands ownership to the pending read;
 * on_read takes it back, trims the unfilled tail, and then finishes or calls read_next again.
 * Pieces start at 4 KiB and double after each read that fills its piece, up to 16 MiB.
 */
#include "body_reader.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "calls/request_body.hpp"
#include "deskview/fatal.hpp"
#include "glib_ptr.hpp"
#include "gobject_ptr.hpp"

namespace deskview::gtk {
namespace {

// Most calls carry a few bytes; a file's content can be hundreds of MiB.
constexpr gsize first_piece = 4096;
// 16 << 20 bytes is 16 MiB.
constexpr gsize largest_piece = gsize{16} << 20;

struct BodyRead {
  GObjectPtr<GInputStream> stream;
  std::string body;
  gsize piece = first_piece;
  std::optional<std::size_t> limit;
  std::function<void(Result<std::string>)> done;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data);

// Asks for the next piece; `read` lives on in the pending operation.
void read_next(std::unique_ptr<BodyRead> read) {
  if (read->limit) {
    // Only a body already past the limit is refused; a body of exactly `limit` bytes passes.
    if (read->body.size() > *read->limit) return read->done(error(body_too_large(*read->limit)));
    // Caps the piece so the total can reach limit + 1 and no further: with limit 10000 and 8192
    // bytes held, the piece is at most 10000 + 1 - 8192 = 1809.
    read->piece = std::min(read->piece, *read->limit + 1 - read->body.size());
  }
  try {
    // The buffer grows before the read so the stream writes straight into its tail; the resize can
    // move the data, so the address is taken only after it.
    read->body.resize(read->body.size() + read->piece);
  } catch (const std::bad_alloc&) {
    return read->done(error("out of memory"));
  }
  // From here the pending read owns the BodyRead until on_read wraps it again.
  BodyRead* pending = read.release();
  g_input_stream_read_async(pending->stream.get(),
                            pending->body.data() + pending->body.size() - pending->piece,
                            pending->piece, G_PRIORITY_DEFAULT, nullptr, on_read, pending);
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  run_guarded([&] {
    // Taking ownership first means every return below frees the BodyRead.
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GErrorPtr failure;
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, failure.out());
    if (got < 0)
      return read->done(
          error("the arguments could not be read: " + failure.message("unknown error")));
    // Drops the unfilled part of the piece: with a piece of 4096 and 100 bytes read, the body
    // keeps only those 100 new bytes.
    read->body.resize(read->body.size() - read->piece + static_cast<gsize>(got));
    if (got == 0) return read->done(std::move(read->body));
    // A full piece doubles the next one (4096, 8192, and so on); a short read keeps its size.
    if (static_cast<gsize>(got) == read->piece && read->piece < largest_piece) read->piece *= 2;
    read_next(std::move(read));
  });
}

}  // namespace

void read_body_async(GInputStream* stream, std::optional<std::size_t> limit,
                     std::function<void(Result<std::string>)> done) {
  // A null stream counts as an empty body, and `done` runs before this function returns.
  if (!stream) return done(std::string());
  auto read = std::make_unique<BodyRead>();
  read->stream = retain(stream);
  read->limit = limit;
  read->done = std::move(done);
  read_next(std::move(read));
}

}  // namespace deskview::gtk
