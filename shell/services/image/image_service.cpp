// "image": images as resources, made from pixels or decoded from PNG and JPEG.

#include "services/image/image_service.hpp"

#include "app_core.hpp"
#include "calls/call_args.hpp"
#include "calls/call_failures.hpp"
#include "calls/work_queue.hpp"
#include "deskview/args.hpp"
#include "services/image/image_file.hpp"
#include "services/path/path_rules.hpp"

namespace deskview::services {
namespace {

// A new image as a resource of `table`, its pixels counted against the table's memory budget.
Result<ResourceTable::Id> added(ResourceTable& table, Result<std::shared_ptr<Image>> image) {
  if (!image) return std::move(image).take_error();
  const std::uint64_t held = image.value()->rgba().size();
  return table.add_holding(std::move(image).value(), held);
}

// Decodes `bytes` into a new image of `table`. A size that is too large, or that the table has
// no room for, is refused from the header, before the pixels cost anything.
Result<ResourceTable::Id> decoded(ResourceTable& table, std::span<const std::uint8_t> bytes,
                                  ImageDecoder decoder) {
  if (const auto format = sniff_image_format(bytes))
    if (const auto size = declared_image_size(bytes, *format)) {
      if (auto fits = check_image_size(size->width, size->height); !fits)
        return std::move(fits).take_error();
      if (auto room = table.check_room(std::uint64_t{size->width} * size->height * 4); !room)
        return std::move(room).take_error();
    }
  return added(table, decode_image(bytes, decoder));
}

Answer make(Args& call_args, const Invoke& call) {
  auto args = CallArgs::of(call_args, "rgba");
  if (!args) return std::move(args).take_error();
  auto width = args.value().id("width");
  auto height = args.value().id("height");
  if (!width) return std::move(width).take_error();
  if (!height) return std::move(height).take_error();
  auto rgba = call_args.bytes("rgba");
  if (!rgba) return std::move(rgba).take_error();
  auto id = added(detail::core_of(call.app()).resources(),
                  Image::from_rgba(std::move(rgba).value(), width.value(), height.value()));
  if (!id) return std::move(id).take_error();
  return id.value();
}

// A command on the image that the argument "rid" names.
template <class F>
auto on_image(F run) {
  return [run](Args& call_args, const Invoke& call) -> Answer {
    auto args = CallArgs::of(call_args);
    if (!args) return std::move(args).take_error();
    ResourceTable& table = detail::core_of(call.app()).resources();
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
        .later("from_bytes",
               [this](Args& args, const Invoke& call, const Responder& answer) {
                 return from_bytes(args, call, answer);
               })
        .later("from_path",
               [this](Args& args, const Invoke& call, const Responder& answer) {
                 return from_path(args, call, answer);
               })
        .now("rgba", on_image([](const Image& image) -> Answer {
               const auto rgba = image.rgba();
               return ByteArray{{rgba.begin(), rgba.end()}};
             }))
        .now("size", on_image([](const Image& image) -> Answer {
               return Json{{"width", image.width()}, {"height", image.height()}};
             }));
  }

 private:
  Result<void> from_bytes(Args& args, const Invoke& call, const Responder& answer) {
    auto bytes = args.bytes("bytes");
    if (!bytes) return std::move(bytes).take_error();
    decode_later(call, answer, [bytes = std::move(bytes).value()]() mutable {
      return Result<std::vector<std::uint8_t>>(std::move(bytes));
    });
    return {};
  }

  Result<void> from_path(Args& args, const Invoke& call, const Responder& answer) {
    auto path = args.string("path");
    if (!path) return std::move(path).take_error();
    // The system would end the path at a NUL and open another file than the one named.
    if (auto named = path_rules::check(path.value()); !named)
      return argument_error("path", args.command(), named.error());
    decode_later(call, answer, [path = std::move(path).value()] { return read_image_file(path); });
    return {};
  }

  // Reads and decodes on the queue, never on the UI thread: a large or hostile image takes
  // seconds there. `read` gives the encoded bytes.
  template <class Read>
  void decode_later(const Invoke& call, const Responder& answer, Read read) {
    queue_.post([app = call.app(), answer, decoder = decoder_, read = std::move(read)]() mutable {
      settle_later(answer, [&] {
        auto bytes = read();
        if (!bytes) return answer.reject_message(bytes.error());
        auto id = decoded(detail::core_of(app).resources(), bytes.value(), decoder);
        if (!id) return answer.reject_message(id.error());
        answer.resolve(Json(id.value()));
      });
    });
  }

  ImageDecoder decoder_;
  WorkQueue queue_;  // last: its jobs are finished or dropped before the rest goes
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
