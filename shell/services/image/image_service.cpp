// "image": images as resources, made from pixels or decoded from PNG and JPEG.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app_core.hpp"
#include "deskview/args.hpp"
#include "deskview/json_bytes.hpp"
#include "services/call_args.hpp"
#include "services/image/image_service.hpp"

namespace deskview::services {
namespace {

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return error("failed to read image file " + path + ": " + os_error_text(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const int failure = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (failure) return error("failed to read image file " + path + ": " + os_error_text(failure));
  return bytes;
}

class ImageService : public Plugin {
 public:
  explicit ImageService(ImageDecoder decoder) : decoder_(decoder) {}
  std::string_view name() const override { return "image"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    const Responder& answer = call.responder();
    ResourceTable& table = call.app().core().resources;
    auto add = [&](Result<std::shared_ptr<Image>> image) {
      if (!image) return answer.reject_message(image.error());
      answer.resolve(table.add(std::move(image).value()));
    };
    if (command == "new") {
      auto args = CallArgs::of(call, command, "rgba");
      if (!args) return answer.reject_message(args.error()), true;
      auto width = args.value().id("width");
      auto height = args.value().id("height");
      if (!width) return answer.reject_message(width.error()), true;
      if (!height) return answer.reject_message(height.error()), true;
      auto rgba = Args(command, call.payload()).bytes("rgba");
      if (!rgba) return answer.reject_message(rgba.error()), true;
      add(Image::from_rgba(std::move(rgba).value(), width.value(), height.value()));
      return true;
    }
    if (command == "from_bytes") {
      auto bytes = Args(command, call.payload()).bytes("bytes");
      if (!bytes) return answer.reject_message(bytes.error()), true;
      add(decode_image(bytes.value(), decoder_));
      return true;
    }
    if (command == "from_path") {
      auto path = Args(command, call.payload()).string("path");
      if (!path) return answer.reject_message(path.error()), true;
      auto bytes = read_file(path.value());
      if (!bytes) return answer.reject_message(bytes.error()), true;
      add(decode_image(bytes.value(), decoder_));
      return true;
    }
    if (command != "rgba" && command != "size") return false;
    auto args = CallArgs::of(call, command);
    if (!args) return answer.reject_message(args.error()), true;
    auto image = find_image(args.value(), table);
    if (!image) return answer.reject_message(image.error()), true;
    const Image& found = *image.value();
    if (command == "rgba")
      answer.resolve_json(encode_byte_array(found.rgba()));
    else
      answer.resolve(Json{{"width", found.width()}, {"height", found.height()}});
    return true;
  }

 private:
  ImageDecoder decoder_;
};

}  // namespace

Result<std::shared_ptr<Image>> find_image(const CallArgs& args, const ResourceTable& table) {
  auto rid = args.id("rid");
  if (!rid) return std::move(rid).take_error();
  auto image = table.get<Image>(rid.value());
  if (!image) return error("no image with the resource id " + std::to_string(rid.value()));
  return image;
}

std::unique_ptr<Plugin> make_image_service(ImageDecoder decoder) {
  return std::make_unique<ImageService>(decoder);
}

}  // namespace deskview::services
