#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <glib.h>

namespace deskview::gtk {

template <auto release>
struct ReleaseWith {
  template <class T>
  void operator()(T* value) const {
    if (value) release(value);
  }
};

// Owns a value of a GLib-style library that `release` frees or unreferences.
template <class T, auto release>
using GlibPtr = std::unique_ptr<T, ReleaseWith<release>>;

using GCharPtr = GlibPtr<gchar, g_free>;
using GBytesPtr = GlibPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GlibPtr<GVariant, g_variant_unref>;
using GMainContextPtr = GlibPtr<GMainContext, g_main_context_unref>;

struct FreeStringList {
  void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};
// A list of strings that the list owns, as GTK's file chooser returns them.
using GStringListPtr = std::unique_ptr<GSList, FreeStringList>;

// Owns the error a GLib call reports through its GError** argument.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { reset(); }

  // Where the next call writes its error. GLib must not write over a set error, so a
  // previous one goes first.
  GError** out() {
    reset();
    return &error_;
  }
  void reset() { g_clear_error(&error_); }
  // For a call that takes the error over, such as g_task_return_error.
  GError* release() { return std::exchange(error_, nullptr); }

  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  // The error's text, or `fallback` when the call reported none.
  std::string message(std::string_view fallback) const {
    return error_ && error_->message ? std::string(error_->message) : std::string(fallback);
  }

 private:
  GError* error_ = nullptr;
};

}  // namespace deskview::gtk
