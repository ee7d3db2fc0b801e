/*
 * Lets the engine pull an answer's bytes from a BodyStream as a GInputStream. answer_stream_new
 * moves the body onto the heap and returns the stream with one reference. Each read, blocking or
 * asynchronous, goes through fill, which asks the body for up to `count` bytes and turns any C++
 * exception into a GError. Closing or finalizing frees the body, and from then on every read
 * returns 0, which GIO takes as the end of the stream.
 */
#include "answer_stream.hpp"

#include <exception>
#include <new>
#include <span>

#include "glib_ptr.hpp"
#include "gobject_ptr.hpp"

namespace deskview::gtk {
namespace {

struct AnswerStream {
  GInputStream parent;
  BodyStream* body;  // null once closed
};

struct AnswerStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(AnswerStream, answer_stream, G_TYPE_INPUT_STREAM)

AnswerStream* self(GInputStream* stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, answer_stream_get_type(), AnswerStream);
}

gssize fill(GInputStream* stream, void* buffer, gsize count, GError** error) {
  BodyStream* body = self(stream)->body;
  // A closed stream returns 0, so it reads as an ended stream and not as an error; a zero-byte
  // request never reaches the body.
  if (!body || count == 0) return 0;
  try {
    return static_cast<gssize>(body->fill(std::span<char>(static_cast<char*>(buffer), count)));
  } catch (const std::bad_alloc&) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "out of memory");
  } catch (const std::exception& e) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
  } catch (...) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the answer could not be written");
  }
  // Only a catch above reaches this line, and each one has set `error`: -1 with a set error is how
  // GIO reports a failed read.
  return -1;
}

gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  return fill(stream, buffer, count, error);
}

// Filling a piece is quick and touches only the body's own data: no thread is worth its cost.
void read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer data) {
  // The task carries the stream, the cancellable and the callback, and reports the result through
  // `callback` once a value is returned below.
  GObjectPtr<GTask> task(g_task_new(stream, cancellable, callback, data));
  GErrorPtr error;
  const gssize got = fill(stream, buffer, count, error.out());
  // A negative count means fill set `error`; the task takes that error over, so it is released
  // rather than freed by GErrorPtr.
  if (got < 0)
    g_task_return_error(task.get(), error.release());
  else
    g_task_return_int(task.get(), got);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void drop_body(AnswerStream* stream) {
  // Deleting null does nothing, so a close followed by finalize frees the body only once.
  delete stream->body;
  stream->body = nullptr;
}

// The data behind the body can be hundreds of MiB: let it go as soon as the engine is done.
gboolean close_fn(GInputStream* stream, GCancellable*, GError**) {
  drop_body(self(stream));
  return TRUE;
}

void finalize(GObject* object) {
  drop_body(self(G_INPUT_STREAM(object)));
  // Chains up so GInputStream and GObject free their own state.
  G_OBJECT_CLASS(answer_stream_parent_class)->finalize(object);
}

void answer_stream_class_init(AnswerStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GInputStreamClass* stream = G_INPUT_STREAM_CLASS(klass);
  stream->read_fn = read_fn;
  stream->read_async = read_async;
  stream->read_finish = read_finish;
  stream->close_fn = close_fn;
}

void answer_stream_init(AnswerStream* stream) {
  stream->body = nullptr;
}

}  // namespace

GInputStream* answer_stream_new(BodyStream body) {
  // Init left `body` null; the stream owns this heap copy until close or finalize deletes it.
  auto* stream = static_cast<AnswerStream*>(g_object_new(answer_stream_get_type(), nullptr));
  stream->body = new BodyStream(std::move(body));
  return G_INPUT_STREAM(stream);
}

}  // namespace deskview::gtk
