#pragma once

#include <glib-object.h>

#include "glib_ptr.hpp"

namespace deskview::gtk {

using GObjectUnref = ReleaseWith<g_object_unref>;

// Owns one reference of a GObject.
template <class T>
using GObjectPtr = GlibPtr<T, g_object_unref>;

// Takes an extra reference of `object`.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace deskview::gtk
