// "image": images as resources, made from pixels or decoded from PNG and JPEG.

#include "services/image/image_service.hpp"

#include "app_core.hpp"
#include "deskview/args.hpp"
#include "services/call_args.hpp"
#include "services/image/image_file.hpp"
#include "services/path/path_rules.hpp"

namespace deskview::services {
namespace {

// A new image as a resource of the call's application.
Answer added(const Invoke& call, Result<std::shared_ptr<Image>> image) {
  if (!image) return std::move(image).take_error();
  ResourceTable& table = call.app().core().resources();
  return table.add(std::move(image).value());
}

Answer make(const Invoke& call) {
  auto args = CallArgs::of(call, "new", "rgba");
  if (!args) return std::move(args).take_error();
  auto width = args.value().id("width");
  auto height = args.value().id("height");
  if (!width) return std::move(width).take_error();
  if (!height) return std::move(height).take_error();
  auto rgba = Args("new", call.payload()).bytes("rgba");
  if (!rgba) return std::move(rgba).take_error();
  return added(call, Image::from_rgba(std::move(rgba).value(), width.value(), height.value()));
}

// A command on the image that the argument "rid" names.
template <class F>
auto on_image(std::string_view command, F run) {
  return [command, run](const Invoke& call) -> Answer {
    auto args = CallArgs::of(call, command);
    if (!args) return std::move(args).take_error();
    ResourceTable& table = call.app().core().resources();
    auto image = find_image(args.value(), table);
    if (!image) return std::move(image).take_error();
    return run(*image.value());
  };
}

class ImageService : public Plugin {
 public:
  explicit ImageService(ImageDecoder decoder) : decoder_(decoder) {}
  std::string_view name() const override { return "image"; }

  Commands commands() override {
    return Commands()
        .now("new", &make)
        .now("from_bytes", [this](const Invoke& call) { return from_bytes(call); })
        .now("from_path", [this](const Invoke& call) { return from_path(call); })
        .now("rgba", on_image("rgba",
                              [](const Image& image) -> Answer {
                                const auto rgba = image.rgba();
                                return ByteArray{{rgba.begin(), rgba.end()}};
                              }))
        .now("size", on_image("size", [](const Image& image) -> Answer {
               return Json{{"width", image.width()}, {"height", image.height()}};
             }));
  }

 private:
  Answer from_bytes(const Invoke& call) const {
    auto bytes = Args("from_bytes", call.payload()).bytes("bytes");
    if (!bytes) return std::move(bytes).take_error();
    return added(call, decode_image(bytes.value(), decoder_));
  }

  Answer from_path(const Invoke& call) const {
    auto path = Args("from_path", call.payload()).string("path");
    if (!path) return std::move(path).take_error();
    // The system would end the path at a NUL and open another file than the one named.
    if (auto named = path_rules::check(path.value()); !named) {
      const Json none = Json::object();
      return CallArgs(none, "from_path").invalid("path", named.error());
    }
    auto bytes = read_image_file(path.value());
    if (!bytes) return std::move(bytes).take_error();
    return added(call, decode_image(bytes.value(), decoder_));
  }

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
