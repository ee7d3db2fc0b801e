#pragma once

#include <exception>
#include <string>

namespace deskview {

// The JSON text that rejects a call for `failure`: "out of memory" for std::bad_alloc (and
// whenever the message itself cannot be written), else the exception's message.
std::string rejection_for(const std::exception& failure) noexcept;

}  // namespace deskview
