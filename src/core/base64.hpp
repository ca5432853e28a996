#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace rk {

// Decodes images that the page sends as base64 text: the standard alphabet,
// canonical padding, zero leftover bits and nothing else (no white space, no
// URL-safe letters, no data-URL prefix). The empty text gives no bytes. The
// error describes the first fault as the commands answer it after their own
// prefix: "Invalid symbol 58, offset 4.", "Invalid input length: 5",
// "Invalid last symbol 66, offset 1.", "Invalid padding".
std::expected<std::string, std::string> decode_base64(std::string_view text);

}  // namespace rk
