#pragma once
// The page (index.html and assets/), Brotli-compressed into the executable at
// build time and served on the app's own fixed origin.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rk::shell {

// The page's origin never changes between runs: browser storage is keyed by it.
inline constexpr std::string_view kPageScheme = "reelkeep";
inline constexpr std::string_view kPageOrigin = "reelkeep://app";
inline constexpr std::string_view kPageEntry = "reelkeep://app/";

struct EmbeddedPageFile {
    std::string_view key;  // absolute path, e.g. "/assets/index-1a2b.js"
    std::span<const unsigned char> compressed;
    std::size_t plain_size;
};

// Generated at build time from ui/dist.
std::span<const EmbeddedPageFile> embedded_page_files();

// The decompressed bytes of the file at `key`; "/" means index.html.
std::optional<std::string> page_file(std::string_view key);

bool is_page_uri(std::string_view uri);

// Serves the page files on the app's scheme, secure and CORS-enabled, each
// with the given Content-Security-Policy header.
void register_page_scheme(WebKitWebContext* context, std::string security_policy);

}  // namespace rk::shell
