#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "watcher/event.hpp"

namespace watcher::win32 {

// The change records of one finished read, walked from the buffer's start along each record's
// offset to the next until an offset of zero. Each record's name is joined to `folder`; with
// `file`, only records whose joined path equals it exactly (component by component, letter
// case included) count. Actions 1 to 5 become one event each; any other action, 0 included
// (a read that overflowed leaves its zero-filled buffer untouched), gives nothing.
void for_each_change(std::span<const std::byte> buffer, const std::filesystem::path& folder,
                     const std::optional<std::filesystem::path>& file,
                     const std::function<void(Event)>& emit);

}  // namespace watcher::win32
