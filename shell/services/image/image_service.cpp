// "image": images as resources, made from pixels or decoded from PNG and JPEG.

#include "services/image/image_service.hpp"

#include "app_core.hpp"
#include "deskview/args.hpp"
#include "deskview/json_bytes.hpp"
#include "services/call_args.hpp"
#include "services/image/image_file.hpp"
#include "services/path/path_rules.hpp"

namespace deskview::services {
namespace {

class ImageService : public Plugin {
 public:
  explicit ImageService(ImageDecoder decoder) : decoder_(decoder) {}
  std::string_view name() const override { return "image"; }

  bool handle(std::string_view command, Invoke& call, const acl::CallScopes&) override {
    const Responder& answer = call.responder();
    ResourceTable& table = call.app().core().resources();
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
      // The system would end the path at a NUL and open another file than the one named.
      if (auto named = path_rules::check(path.value()); !named) {
        const Json none = Json::object();
        answer.reject_message(CallArgs(none, command).invalid("path", named.error()).message);
        return true;
      }
      auto bytes = read_image_file(path.value());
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
