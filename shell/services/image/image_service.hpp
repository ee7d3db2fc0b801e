#pragma once

#include <memory>

#include "calls/call_args.hpp"
#include "deskview/plugin.hpp"
#include "resources.hpp"
#include "services/image/image.hpp"

namespace deskview::services {

// The "image" service over a decoder of encoded images. Files are read and decoded on a thread
// of the service, one image at a time, so `decoder` runs off the UI thread.
std::unique_ptr<Plugin> make_image_service(ImageDecoder decoder);

// The image that the argument "rid" names.
Result<std::shared_ptr<Image>> find_image(const CallArgs& args, const ResourceTable& table);

}  // namespace deskview::services
