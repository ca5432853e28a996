#pragma once
// The media server's decisions, kept free of sockets and files so that every
// case can be tested from a table: which requests are let in, which file and
// byte range answer them, and the status and headers of the answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rk::media {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct MediaRequest {
    std::string method;
    std::string target;  // path and query as sent, still percent-encoded
    Headers headers;
    bool peer_on_loopback = false;
};

// What a server run was started with: only requests that name this token and
// address this host are served.
struct MediaGate {
    std::string token;
    std::string host;  // "127.0.0.1:PORT"
};

// Bytes of a file to send after the headers, read from disk as they are sent.
struct BodySource {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct MediaResponse {
    int status = 0;
    Headers headers;  // in the order they are to be sent
    std::optional<BodySource> body;
};

// The size of a regular file, or nothing when the path names no readable file.
using FileSizeOf = std::function<std::optional<std::uint64_t>(const std::string& path)>;

MediaResponse respond_to_media_request(const MediaRequest& request, const MediaGate& gate, const FileSizeOf& size_of);

// The refusal a request earns from its head alone (peer, Host, token,
// method), or nothing when it may go on to its file. The server asks this
// before it reads a byte past the head, so a refused body is never read.
std::optional<MediaResponse> refusal_from_head(const MediaRequest& request, const MediaGate& gate);

// "%XX" (either letter case) becomes the byte; every other byte stays as it is.
std::string percent_decode(std::string_view text);

// Content-Type of a media file, thumbnail or card image, by its extension.
std::string_view media_type_of(std::string_view path);

// Content-Type of a page file (index.html, scripts, styles, WebAssembly...).
std::string_view page_file_media_type(std::string_view path);

// 128 random bits as 32 lower-case hexadecimal digits.
std::string new_media_token();

}  // namespace rk::media
