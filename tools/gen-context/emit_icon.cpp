/*
 * Decodes a PNG with stb_image as four-channel pixels, checks that it is 256 by 256 and fully
 * opaque, and writes its width, height and RGBA bytes as constant definitions, with the pixels as
 * a chain of adjacent string literals.
 */
#include "emit_icon.hpp"

#include <memory>
#include <stdexcept>
#include <string_view>

#include "cpp_literal.hpp"

#include <stb/stb_image.h>

namespace gen {

void emit_icon(std::ostream& out, const std::filesystem::path& png) {
  int width = 0, height = 0, channels = 0;
  // The final argument 4 makes stb_image return RGBA whatever the file's own channel count, which
  // goes into channels.
  std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels(
      stbi_load(png.c_str(), &width, &height, &channels, 4), &stbi_image_free);
  if (!pixels) throw std::runtime_error("cannot decode " + png.string());
  if (width != 256 || height != 256)
    throw std::runtime_error(png.string() + " must be 256 x 256 pixels");
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  // Starting at 3 and stepping by 4 visits only the alpha bytes.
  for (std::size_t i = 3; i < size; i += 4)
    if (pixels.get()[i] != 255) throw std::runtime_error(png.string() + " must be opaque");

  // A string literal compiles far faster than an initializer list of 262,144 numbers; the
  // array keeps one byte more for the literal's terminating NUL.
  out << "extern const std::uint32_t window_icon_width = " << width << ";\n"
      << "extern const std::uint32_t window_icon_height = " << height << ";\n"
      << "extern const std::uint8_t window_icon_rgba[" << size + 1 << "] =";
  const std::string_view bytes(reinterpret_cast<const char*>(pixels.get()), size);
  // Each 1024-byte chunk is one row of 256 RGBA pixels; adjacent literals concatenate to 262,144
  // bytes plus the NUL.
  for (std::size_t row = 0; row < size; row += 1024)
    out << "\n    " << string_literal(bytes.substr(row, 1024));
  out << ";\n";
}

}  // namespace gen
