// Decoding through GdkPixbuf, which carries the PNG and JPEG loaders.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "deskview/fatal.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "services/builtin.hpp"
#include "services/image/image_service.hpp"

namespace deskview::services {
namespace {

// The size the data declares, which the loader reports before it allocates the pixels.
struct DeclaredSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool too_large = false;
};

void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  run_guarded([&] {
    auto& declared = *static_cast<DeclaredSize*>(data);
    declared.width = std::uint64_t(std::max(width, 0));
    declared.height = std::uint64_t(std::max(height, 0));
    declared.too_large = !check_image_size(declared.width, declared.height);
    // A size of zero makes the loaders give up before they allocate anything.
    if (declared.too_large) gdk_pixbuf_loader_set_size(loader, 0, 0);
  });
}

Result<std::shared_ptr<Image>> decode_with_pixbuf(std::span<const std::uint8_t> bytes,
                                                  ImageFormat format) {
  gtk::GErrorPtr failure;
  gtk::GObjectPtr<GdkPixbufLoader> loader(
      gdk_pixbuf_loader_new_with_type(format == ImageFormat::png ? "png" : "jpeg", failure.out()));
  if (!loader) return error("no image decoder is available: " + failure.message("unknown error"));
  DeclaredSize declared;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &declared);
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), failure.out());
  // Closing is needed even after a failed write, and reports truncated data.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? failure.out() : nullptr);
  if (declared.too_large) return check_image_size(declared.width, declared.height).take_error();
  if (!written || !closed)
    return error("the image could not be decoded: " + failure.message("unknown error"));
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded) return error("the image could not be decoded: no picture in the data");

  gtk::GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_get_has_alpha(decoded)
                                      ? GDK_PIXBUF(g_object_ref(decoded))
                                      : gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  const int width = gdk_pixbuf_get_width(rgba.get());
  const int height = gdk_pixbuf_get_height(rgba.get());
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
  // Rows may be padded; the image keeps them tight.
  std::vector<std::uint8_t> tight(static_cast<std::size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row)
    std::copy_n(pixels + static_cast<std::size_t>(row) * stride,
                static_cast<std::size_t>(width) * 4,
                tight.begin() + static_cast<std::ptrdiff_t>(row) * width * 4);
  return Image::from_rgba(std::move(tight), static_cast<std::uint32_t>(width),
                          static_cast<std::uint32_t>(height));
}

}  // namespace

std::unique_ptr<Plugin> image_service() {
  return make_image_service(&decode_with_pixbuf);
}

}  // namespace deskview::services
